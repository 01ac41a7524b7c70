// The three parameter blocks: their lengths, the packers that write the model
// into the working copies and the decoders that turn a received block (held in
// the working copy) back into the model.
//
// Decoders change only the model (and, where older firmware lacks a feature,
// zero those bytes in both copies); they never touch a window and never send.
// Their results tell the caller what to refresh and which requests to queue.
#pragma once

#include <array>
#include <cstdint>

#include "model/model.h"

namespace kestra {

// Number of leading bytes of EqUser that the processor holds and reads back.
int GetEqUserParaNum(const Model& m);
// Number of leading bytes of EqUser2 that the processor holds and reads back.
int GetSavePara2End(const Model& m);

// Offsets inside EqUser, shared by the packer, the decoder, the emulator and tests.
constexpr int EQ_USER_HEAD_LEN = 19;
constexpr int EQ_USER_CHANNEL_LEN = 194;      // CH1-CH6 records
constexpr int EQ_USER_EXT_CHANNEL_LEN = 198;  // CH7-CH16 records
constexpr int EQ_USER_EXT_BASE = EQ_USER_HEAD_LEN + 6 * EQ_USER_CHANNEL_LEN;  // 1183
// Where one channel's fields sit in EqUser (absolute offsets).
struct EqUserChannelLayout {
    int delayHigh;  // level bits 10-7 in the high nibble, delay bits 11-8 in the low nibble
    int delayLow;   // delay bits 7-0
    int level;      // phase in bit 7, level bits 6-0
    int reserved;   // -1 for CH1-CH6; byte 3 of a CH7-CH16 record
    int freq, gain, q;  // 31 big-endian 16-bit values each
    int hpfType, hpfFreq, hpfSlope, lpfType, lpfFreq, lpfSlope;
};
EqUserChannelLayout EqUserLayoutOf(int channel);

// EqUser2 offsets.
constexpr int EQ_USER2_HIGH_MIX = 48;
constexpr int EQ_USER2_RESERVED = 49;
constexpr int EQ_USER2_MIX_LEVELS = 50;   // + 16c + s, slots 0-15
constexpr int EQ_USER2_LINK_GROUPS = 306; // + 2c
constexpr int EQ_USER2_OVERLAY = 338;
constexpr int EQ_USER2_BRIDGES = 340;
constexpr int EQ_USER2_HIGH_SLOTS = 341;  // + 4c + (s - 16), slots 16-19
constexpr int HIGH_MIX_LEVEL_MAX = 60;

// Firmware dates at which the blocks gained features.
constexpr int FW_DATE_LINKS = 190821;      // link groups, overlay, bridges; longer EqUser on type 1
constexpr int FW_DATE_16_CHANNELS = 201007; // CH13-CH16 settings and inputs Hi.9-Hi.12

// Packers: rewrite the working copy from the model. All 16 channels are packed
// whatever the device type; the reference copies are never touched.
void PackEqUser(Model& m);   // every byte but byte 3 of the CH7-CH16 records
void PackEqUser2(Model& m);  // every byte but byte 49
void PackEqUser3(Model& m);

struct EqUserDecodeResult {
    bool stopWatchdog = true;     // timer 13: the block has arrived
    bool requestEqUser2 = true;   // after every decode
    bool requestEqUser3 = false;  // first decode after a read-back start or retry
};

struct EqUser2DecodeResult {
    uint16_t routingChanged = 0;     // bit c: the routing cells of output c need repainting
    // Per output, the routing bits the decode flipped: only those cells are
    // repainted, and the window need not read the model outside its lock.
    std::array<uint32_t, CHANNEL_COUNT> routingFlipped{};
    bool highMixOnChanged = false;   // the mix-in button needs repainting
    bool armSyncTimer = true;        // timer 10, 100 ms
};

struct EqUser3DecodeResult {
    bool redrawDelayUnitButtons = true;
    bool redrawChannelButtons = true;
};

// The window refresh after DecodeEqUser: the delay, level, mute and phase
// controls of all 16 channels, the master controls and the equaliser and
// crossover of the current channel. After DecodeEqUser2 also the channel,
// link, curve and bridge buttons.
EqUserDecodeResult DecodeEqUser(Model& m);
EqUser2DecodeResult DecodeEqUser2(Model& m);
EqUser3DecodeResult DecodeEqUser3(Model& m);

}  // namespace kestra
