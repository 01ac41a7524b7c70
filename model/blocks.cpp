/*
 * Converts the model to and from the three byte blocks the processor exchanges. Packers write
 * model fields into the working copies eqUser, eqUser2 and eqUser3 as big-endian 16-bit or packed
 * 8-bit fields. Decoders read the same working copies back into the model, clamping or defaulting
 * out-of-range values. Where the firmware date or device type shows a feature missing, those bytes
 * are first overwritten in both the working and the reference copy, so the decoder reads defaults
 * or zeros and the two copies compare equal.
 */
#include "model/blocks.h"

#include <algorithm>

#include "model/values.h"

namespace kestra {

namespace {

constexpr int FREQ_MIN = 20;
constexpr int FREQ_MAX = 20000;
constexpr int GAIN_MAX = 300;
constexpr int Q_RAW_MIN = 10;
constexpr int Q_RAW_MAX = 1000;
constexpr int TYPE_MAX = FILTER_LINKWITZ_RILEY;
constexpr int FIRST_LATE_CHANNEL = 12;  // CH13, the first channel older firmware lacks

// Big-endian read of the bytes at at and at + 1 with no bounds check, so callers keep at + 1
// inside the block.
int Get16(const uint8_t* block, int at) { return (block[at] << 8) | block[at + 1]; }

// Keeps only the low 16 bits, high byte first: 70000 (0x11170) is stored as 0x11, 0x70.
void Put16(uint8_t* block, int at, int value)
{
    block[at] = static_cast<uint8_t>(value >> 8);
    block[at + 1] = static_cast<uint8_t>(value);
}

// Writes a value into both copies, for the fields that older firmware lacks.
void Put8Both(Model& m, int at, uint8_t value) { m.eqUser[at] = m.eqUserSent[at] = value; }
void Put16Both(Model& m, int at, int value)
{
    Put16(m.eqUser, at, value);
    Put16(m.eqUserSent, at, value);
}
void ZeroEqUser2Both(Model& m, int at, int count)
{
    std::fill_n(m.eqUser2 + at, count, 0);
    std::fill_n(m.eqUser2Sent + at, count, 0);
}

// Channels CH13-CH16 and inputs Hi.9-Hi.12 exist from this date on; the 16-output device always had them.
bool LacksLateChannels(const Model& m)
{
    // Example: an 8-output device dated 200101 lacks them, while the same date on DEVICE_16CH does
    // not.
    return m.firmwareDate < FW_DATE_16_CHANNELS && m.deviceType != DEVICE_16CH;
}

}  // namespace

// Old 8-output firmware holds the head, CH1-CH6 and two extended records, 1183 + 2 * 198 = 1579
// bytes. 12- and 16-output devices hold all 3163, and every other case holds six extended records,
// 2371 bytes.
int GetEqUserParaNum(const Model& m)
{
    if (m.firmwareDate < FW_DATE_LINKS && m.deviceType == DEVICE_8CH) {
        return EQ_USER_EXT_BASE + 2 * EQ_USER_EXT_CHANNEL_LEN;
    }
    if (m.deviceType == DEVICE_12CH || m.deviceType == DEVICE_16CH) return EQ_USER_MAX;
    return EQ_USER_EXT_BASE + 6 * EQ_USER_EXT_CHANNEL_LEN;
}

// Example: old 8-output firmware gives 50 + 16 * 8 = 178, while newer 6-, 8- and 10-output devices
// stop at 341, before the slots 16-19.
int GetSavePara2End(const Model& m)
{
    // Older firmware holds routing, the mix-in and slots 0-15 of 8 or 12 outputs.
    if (m.firmwareDate < FW_DATE_LINKS) return EQ_USER2_MIX_LEVELS + 16 * (m.deviceType == DEVICE_8CH ? 8 : 12);
    if (m.deviceType == DEVICE_12CH || m.deviceType == DEVICE_16CH) return EQ_USER2_MAX;
    return EQ_USER2_HIGH_SLOTS;
}

// CH1-CH6 keep delay and level in the 19-byte head (delay pair at 2c, level at 12 + c), so their
// records hold only equaliser and filters. CH7-CH16 records start with those bytes and order each
// filter as type, slope, frequency. Example: c = 7 gives r = 1183 + 198 = 1381, with freq at 1385.
EqUserChannelLayout EqUserLayoutOf(int c)
{
    if (c < 6) {
        const int r = EQ_USER_HEAD_LEN + EQ_USER_CHANNEL_LEN * c;
        return {2 * c, 2 * c + 1, 12 + c, -1, r, r + 62, r + 124, r + 186, r + 187, r + 189, r + 190, r + 191, r + 193};
    }
    const int r = EQ_USER_EXT_BASE + EQ_USER_EXT_CHANNEL_LEN * (c - 6);
    return {r, r + 1, r + 2, r + 3, r + 4, r + 66, r + 128, r + 190, r + 192, r + 191, r + 194, r + 196, r + 195};
}

// The level is split: bits 10-7 go to the high nibble of delayHigh beside delay bits 11-8, and
// bits 6-0 go under the phase bit. Example: level 600 (0x258) puts 4 in the nibble and 0x58 in the
// level byte.
void PackEqUser(Model& m)
{
    uint8_t* b = m.eqUser;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        const EqUserChannelLayout at = EqUserLayoutOf(c);
        const int d = m.delay[c].GetValue();
        const int l = m.channelGain[c];
        b[at.delayHigh] = static_cast<uint8_t>(((d >> 8) & 0x0F) | ((l >> 3) & 0xF0));
        b[at.delayLow] = static_cast<uint8_t>(d);
        b[at.level] = static_cast<uint8_t>((l & 0x7F) | (((m.phaseMask >> c) & 1) << 7));
        for (int band = 0; band < BAND_COUNT; ++band) {
            Put16(b, at.freq + 2 * band, m.eqFreq[c][band]);
            Put16(b, at.gain + 2 * band, m.eqGain[c][band]);
            Put16(b, at.q + 2 * band, QToRaw(m.eqQ[c][band]));
        }
        b[at.hpfType] = static_cast<uint8_t>(m.hpfType[c]);
        Put16(b, at.hpfFreq, m.hpfFreq[c]);
        b[at.hpfSlope] = static_cast<uint8_t>(m.hpfSlope[c]);
        b[at.lpfType] = static_cast<uint8_t>(m.lpfType[c]);
        Put16(b, at.lpfFreq, m.lpfFreq[c]);
        b[at.lpfSlope] = static_cast<uint8_t>(m.lpfSlope[c]);
    }
    // Byte 18 is the last head byte, after the CH1-CH6 delays and levels.
    b[18] = static_cast<uint8_t>(m.masterVolume);
}

namespace {

// Older firmware has no CH13-CH16: both copies take what the packer makes of
// the defaults, so those channels never differ and are never sent.
void WriteLateChannelDefaults(Model& m, int c)
{
    const EqUserChannelLayout at = EqUserLayoutOf(c);
    Put8Both(m, at.delayHigh, 0);
    Put8Both(m, at.delayLow, 0);
    Put8Both(m, at.level, 0);
    for (int band = 0; band < BAND_COUNT; ++band) {
        Put16Both(m, at.freq + 2 * band, ISO_BAND_FREQS[band]);
        Put16Both(m, at.gain + 2 * band, DEFAULT_BAND_GAIN);
        Put16Both(m, at.q + 2 * band, DEFAULT_BAND_Q_RAW);
    }
    Put8Both(m, at.hpfType, FILTER_BUTTERWORTH);
    Put16Both(m, at.hpfFreq, FREQ_MIN);
    Put8Both(m, at.hpfSlope, SLOPE_6DB);
    Put8Both(m, at.lpfType, FILTER_BUTTERWORTH);
    Put16Both(m, at.lpfFreq, FREQ_MAX);
    Put8Both(m, at.lpfSlope, SLOPE_6DB);
}

// Each decoded field is clamped into its range or replaced by a default before it reaches the
// model.
void DecodeChannel(Model& m, int c)
{
    const uint8_t* b = m.eqUser;
    const EqUserChannelLayout at = EqUserLayoutOf(c);

    m.delay[c].SetValue(((b[at.delayHigh] & 0x0F) << 8) | b[at.delayLow]);

    if (b[at.level] & 0x80) m.phaseMask |= 1 << c;
    else m.phaseMask &= ~(1 << c);
    int level = ((b[at.delayHigh] >> 4) << 7) | (b[at.level] & 0x7F);
    // The rebuilt level can reach 2047. Anything above GAIN_OFF counts as 0, and exactly GAIN_OFF
    // also sets the channel's mute bit.
    if (level > GAIN_OFF) level = 0;
    m.channelGain[c] = level;
    if (level == GAIN_OFF) m.muteMask |= ChannelMuteBit(c);
    else m.muteMask &= ~ChannelMuteBit(c);

    for (int band = 0; band < BAND_COUNT; ++band) {
        m.eqFreq[c][band] = std::clamp(Get16(b, at.freq + 2 * band), FREQ_MIN, FREQ_MAX);
        const int gain = Get16(b, at.gain + 2 * band);
        // A gain above 300 is not clamped but reset to the flat default 150.
        m.eqGain[c][band] = gain > GAIN_MAX ? DEFAULT_BAND_GAIN : gain;
        // Raw Q is in hundredths, so 432 becomes 4.32. The raw range 10-1000 limits Q to
        // 0.10-10.00, and eqQIndex is looked up from the clamped value.
        const double q = std::clamp(Get16(b, at.q + 2 * band), Q_RAW_MIN, Q_RAW_MAX) / 100.0;
        m.eqQ[c][band] = q;
        m.eqQIndex[c][band] = FindQIndex(q);
    }
    // Types above Linkwitz-Riley and slopes above SLOPE_OFF are held at those ends.
    m.hpfType[c] = std::min<int>(b[at.hpfType], TYPE_MAX);
    m.hpfFreq[c] = std::clamp(Get16(b, at.hpfFreq), FREQ_MIN, FREQ_MAX);
    m.hpfSlope[c] = std::min<int>(b[at.hpfSlope], SLOPE_OFF);
    m.lpfType[c] = std::min<int>(b[at.lpfType], TYPE_MAX);
    m.lpfFreq[c] = std::clamp(Get16(b, at.lpfFreq), FREQ_MIN, FREQ_MAX);
    m.lpfSlope[c] = std::min<int>(b[at.lpfSlope], SLOPE_OFF);
}

}  // namespace

EqUserDecodeResult DecodeEqUser(Model& m)
{
    EqUserDecodeResult result;
    if (LacksLateChannels(m)) {
        // The defaults are written before decoding, so DecodeChannel reads them like received
        // bytes.
        for (int c = FIRST_LATE_CHANNEL; c < CHANNEL_COUNT; ++c) WriteLateChannelDefaults(m, c);
    }
    for (int c = 0; c < CHANNEL_COUNT; ++c) DecodeChannel(m, c);

    // A master value at or above 60 becomes 60, the off value, which also sets the master mute
    // bit.
    const int master = std::min<int>(m.eqUser[18], MASTER_VOLUME_OFF);
    m.masterVolume = master;
    if (master == MASTER_VOLUME_OFF) m.muteMask |= MUTE_BIT_MASTER;
    else m.muteMask &= ~MUTE_BIT_MASTER;

    // The flag stays set after the first decode, so later decodes return requestEqUser3 false.
    if (!m.eqUser3Requested) {
        m.eqUser3Requested = 1;
        result.requestEqUser3 = true;
    }
    return result;
}

void PackEqUser2(Model& m)
{
    uint8_t* b = m.eqUser2;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        // Only the low 24 bits of each routing word survive the three bytes.
        b[3 * c] = static_cast<uint8_t>(m.routing[c] >> 16);
        b[3 * c + 1] = static_cast<uint8_t>(m.routing[c] >> 8);
        b[3 * c + 2] = static_cast<uint8_t>(m.routing[c]);
        for (int s = 0; s < 16; ++s) {
            b[EQ_USER2_MIX_LEVELS + 16 * c + s] = static_cast<uint8_t>(m.mixLevel[c][s]);
        }
        for (int s = 16; s < INPUT_COUNT; ++s) {
            // Slots 16-19 live in a separate area: slot 18 of output 2 goes to 341 + 8 + 2 = 351.
            b[EQ_USER2_HIGH_SLOTS + 4 * c + s - 16] = static_cast<uint8_t>(m.mixLevel[c][s]);
        }
        Put16(b, EQ_USER2_LINK_GROUPS + 2 * c, m.linkGroups[c]);
    }
    // Rebuilt whole every time, so that switching the mix-in off always reaches the processor.
    const int level = std::clamp(m.highMixLevel, 0, HIGH_MIX_LEVEL_MAX);
    b[EQ_USER2_HIGH_MIX] = static_cast<uint8_t>((m.highMixOn ? 0x80 : 0) | level);
    Put16(b, EQ_USER2_OVERLAY, m.overlayMask);
    int bridges = 0;
    for (int p = 0; p < PAIR_COUNT; ++p) {
        // Only BRIDGE_BASIS_FIRST sets a pair's bit, and any other mode packs as 0.
        if (m.bridgeMode[p] == BRIDGE_BASIS_FIRST) bridges |= 1 << p;
    }
    b[EQ_USER2_BRIDGES] = static_cast<uint8_t>(bridges);
}

EqUser2DecodeResult DecodeEqUser2(Model& m)
{
    EqUser2DecodeResult result;
    const uint8_t* b = m.eqUser2;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        const int word = (b[3 * c] << 16) | (b[3 * c + 1] << 8) | b[3 * c + 2];
        if (word != m.routing[c]) {
            // XOR of the old and new words marks exactly the flipped cells: old 0x000005 and new
            // 0x000004 flip bit 0.
            result.routingFlipped[static_cast<size_t>(c)] = static_cast<uint32_t>(word ^ m.routing[c]);
            m.routing[c] = word;
            result.routingChanged |= static_cast<uint16_t>(1 << c);
        }
    }

    // Bit 7 is the on flag and bits 6-0 the level, capped at 60.
    const uint8_t on = b[EQ_USER2_HIGH_MIX] >> 7;
    result.highMixOnChanged = on != m.highMixOn;
    m.highMixOn = on;
    m.highMixLevel = std::min(b[EQ_USER2_HIGH_MIX] & 0x7F, HIGH_MIX_LEVEL_MAX);

    const bool lacksLinks = m.firmwareDate < FW_DATE_LINKS;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        for (int s = 0; s < 16; ++s) m.mixLevel[c][s] = b[EQ_USER2_MIX_LEVELS + 16 * c + s];
        // Zeroing before the read makes the model take 0 for slots 16-19 where the firmware lacks
        // them, and keeps both copies equal there.
        if (LacksLateChannels(m)) ZeroEqUser2Both(m, EQ_USER2_HIGH_SLOTS + 4 * c, 4);
        for (int s = 16; s < INPUT_COUNT; ++s) m.mixLevel[c][s] = b[EQ_USER2_HIGH_SLOTS + 4 * c + s - 16];
        if (lacksLinks) ZeroEqUser2Both(m, EQ_USER2_LINK_GROUPS + 2 * c, 2);
        m.linkGroups[c] = Get16(b, EQ_USER2_LINK_GROUPS + 2 * c);
    }
    // Three bytes, 338-340: the overlay mask and the bridge byte.
    if (lacksLinks) ZeroEqUser2Both(m, EQ_USER2_OVERLAY, 3);  // overlay mask and bridges
    m.overlayMask = static_cast<uint16_t>(Get16(b, EQ_USER2_OVERLAY));
    for (int p = 0; p < PAIR_COUNT; ++p) {
        m.bridgeMode[p] = (b[EQ_USER2_BRIDGES] >> p) & 1 ? BRIDGE_BASIS_FIRST : BRIDGE_OFF;
    }
    return result;
}

void PackEqUser3(Model& m)
{
    // Layout: the reserved word at 0, the Sub Setup mask at 2, then 16 delay-group words from 4,
    // filling all 36 bytes.
    Put16(m.eqUser3, 0, m.eqUser3Reserved);
    Put16(m.eqUser3, 2, m.subSetupMask);
    for (int g = 0; g < CHANNEL_COUNT; ++g) Put16(m.eqUser3, 4 + 2 * g, m.delayGroups[g]);
}

EqUser3DecodeResult DecodeEqUser3(Model& m)
{
    m.eqUser3Reserved = static_cast<uint16_t>(Get16(m.eqUser3, 0));
    m.subSetupMask = static_cast<uint16_t>(Get16(m.eqUser3, 2));
    for (int g = 0; g < CHANNEL_COUNT; ++g) m.delayGroups[g] = static_cast<uint16_t>(Get16(m.eqUser3, 4 + 2 * g));
    // Marks the processor's EqUser3 as read back; ClearGroupSettings resets it.
    m.eqUser3Valid = 1;
    return {};
}

}  // namespace kestra
