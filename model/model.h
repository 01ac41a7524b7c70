// The parameter model: every sound setting of the processor, plus the device
// identity and the working and reference copies of the three parameter blocks.
// One plain struct so that tests can make fresh instances; the program uses the
// one process-wide instance g_model. Field names follow the processor's
// variable names without their g_ prefix.
#pragma once

#include <array>
#include <cstdint>

namespace kestra {

constexpr int CHANNEL_COUNT = 16;
constexpr int BAND_COUNT = 31;
constexpr int INPUT_COUNT = 20;
constexpr int PAIR_COUNT = 8;
constexpr int Q_TABLE_SIZE = 112;

constexpr int GAIN_OFF = 600;
constexpr int MASTER_VOLUME_OFF = 60;
constexpr int MUTE_BIT_MASTER = 1 << 6;
// Bit of a channel in muteMask: CH1-CH6 below the master bit, CH7-CH16 above it.
constexpr int ChannelMuteBit(int channel) { return channel < 6 ? 1 << channel : 1 << (channel + 1); }
constexpr int DEFAULT_BAND_GAIN = 150;
constexpr double DEFAULT_BAND_Q = 4.32;
constexpr int DEFAULT_BAND_Q_INDEX = 87;

enum DeviceType : int { DEVICE_6CH = 0, DEVICE_8CH = 1, DEVICE_12CH = 2, DEVICE_10CH = 3, DEVICE_16CH = 4 };
enum FilterType : int { FILTER_BUTTERWORTH = 0, FILTER_BESSEL = 1, FILTER_LINKWITZ_RILEY = 2 };
enum FilterSlope : int { SLOPE_6DB = 0, SLOPE_48DB = 7, SLOPE_OFF = 8 };
enum BridgeMode : int { BRIDGE_OFF = 0, BRIDGE_BASIS_FIRST = 1 };
enum DelayUnit : int { DELAY_UNIT_MS = 0, DELAY_UNIT_CM = 1, DELAY_UNIT_INCH = 2 };

constexpr int EQ_USER_MAX = 3163;   // EqUser, 16 channels
constexpr int EQ_USER2_MAX = 405;   // EqUser2, whole block
constexpr int EQ_USER3_LEN = 36;    // EqUser3, SAVE_PARA_3_END for every device
constexpr int SAVE_PARA_3_END = EQ_USER3_LEN;

extern const std::array<int, BAND_COUNT> ISO_BAND_FREQS;
extern const std::array<double, Q_TABLE_SIZE> Q_TABLE;

// A channel's delay in samples at 48 kHz with the value it held before its
// last change. The delay entry boxes read and write it through the same
// operations they always had; it lives here so blocks can be packed and
// decoded without any window.
struct DelayHolder {
    int m_value = 0;
    int m_prevValue = 0;

    int GetValue() const { return m_value; }
    int GetPrevValue() const { return m_prevValue; }
    int* GetValuePtr() { return &m_value; }
    // No range check and no notification: a decoded block may carry up to 4095.
    void SetValue(int samples) { m_prevValue = m_value; m_value = samples; }
};

struct Model {
    // Channel strip
    int channelGain[CHANNEL_COUNT] = {};
    int mutedGain[CHANNEL_COUNT] = {};
    int muteMask = 0;
    int phaseMask = 0;
    int masterVolume = 0;
    int savedMasterVolume = 0;
    DelayHolder delay[CHANNEL_COUNT] = {};

    // Equaliser and crossover
    int eqFreq[CHANNEL_COUNT][BAND_COUNT] = {};
    int eqGain[CHANNEL_COUNT][BAND_COUNT] = {};
    double eqQ[CHANNEL_COUNT][BAND_COUNT] = {};
    int eqQIndex[CHANNEL_COUNT][BAND_COUNT] = {};
    int eqGainBackup[CHANNEL_COUNT][BAND_COUNT] = {};
    int hpfFreq[CHANNEL_COUNT] = {};
    int lpfFreq[CHANNEL_COUNT] = {};
    int hpfType[CHANNEL_COUNT] = {};
    int lpfType[CHANNEL_COUNT] = {};
    int hpfSlope[CHANNEL_COUNT] = {};
    int lpfSlope[CHANNEL_COUNT] = {};

    // Graph shadows: the values last exchanged with the response graph
    int graphEqGain[CHANNEL_COUNT][BAND_COUNT] = {};
    int graphEqFreq[CHANNEL_COUNT][BAND_COUNT] = {};
    double graphEqQ[CHANNEL_COUNT][BAND_COUNT] = {};
    int graphHpfFreq[CHANNEL_COUNT] = {};
    int graphLpfFreq[CHANNEL_COUNT] = {};
    // The channels whose curves the graph draws behind the current one.
    uint16_t overlayMask = 0;

    // Linking and grouping
    int bridgeMode[PAIR_COUNT] = {};
    // CH1 to CH4 as one set (1..4: the basis); only a hidden box could set
    // it, so it stays 0 and nothing acts on it.
    int quadBridgeMode = 0;
    int linkGroups[CHANNEL_COUNT] = {};
    uint16_t subSetupMask = 0;
    uint16_t delayGroups[CHANNEL_COUNT] = {};
    uint16_t currentDelayGroup = 0;
    uint16_t eqUser3Reserved = 0;

    // Routing and mixing
    int routing[CHANNEL_COUNT] = {};
    int mixLevel[CHANNEL_COUNT][INPUT_COUNT] = {};
    uint8_t highMixOn = 0;
    int highMixLevel = 0;
    int inputSource = 1;
    // Which reading of the shared routing labels is in force: bit 0, the
    // Hi.1-Hi.6 labels read as Low Level; bit 1, the optical pair as Coaxial.
    uint8_t inputLabelMode = 0;

    // Processor settings outside the blocks
    uint8_t deviceOptions = 0;
    int powerSettings = 0;
    uint8_t signalDetect = 0;

    // Selection and display
    int currentChannel = 0;
    int delayUnit = DELAY_UNIT_MS;
    int delayCalcUnit = 0;

    // Device identity
    int deviceType = DEVICE_6CH;
    int deviceVariant = 0;
    int modelVariantB = 1;
    int firmwareDate = 211212;
    int maxDelay = 600;
    // Counts the processor's identifications, so that a choice made on the
    // window thread can tell that one came in meanwhile.
    uint32_t identifyCount = 0;

    // The three blocks: working copies packed from the model and reference
    // copies of what the processor holds.
    uint8_t eqUser[EQ_USER_MAX] = {};
    uint8_t eqUserSent[EQ_USER_MAX] = {};
    uint8_t eqUser2[EQ_USER2_MAX] = {};
    uint8_t eqUser2Sent[EQ_USER2_MAX] = {};
    uint8_t eqUser3[EQ_USER3_LEN] = {};
    uint8_t eqUser3Sent[EQ_USER3_LEN] = {};
    uint8_t eqUser3Valid = 0;
    uint8_t eqUser3Requested = 0;
};

// The program's one model. Tests make their own instances.
extern Model g_model;

}  // namespace kestra
