/*
 * Converts a Model to the preset text file and back. BuildLines fixes, once, which field, channel
 * and index each line carries. BuildPresetText walks that table and writes one number per line;
 * ReadPresetText walks it again and tests each line against its field. The read only fills a
 * PresetTextRead, so nothing reaches the model until ApplyPresetText runs on it, followed by
 * FinishPresetTextLoad. Read and apply share only the line table: value n of a read belongs to
 * entry n of the map.
 */
#include "presets/preset_text_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "link/all_presets.h"
#include "model/values.h"

namespace kestra {

namespace {

using Lines = std::array<PresetLine, PRESET_TEXT_LINE_COUNT>;

// Fills a Lines array in order: each Add takes the next slot, so the sequence of calls in
// BuildLines is the file format.
class LineWriter {
public:
    explicit LineWriter(Lines& lines) : m_lines(lines) {}
    void Add(PresetField f, int channel = 0, int index = 0)
    {
        // Channel and index are narrowed to uint8_t. Every value BuildLines passes (channels,
        // outputs, groups, bands, slots up to 19) fits.
        m_lines[m_next++] = PresetLine{f, static_cast<uint8_t>(channel), static_cast<uint8_t>(index)};
    }
    // One channel's equaliser and filters: every band's frequency, then every gain, then every Q,
    // then the six high- and low-pass lines. All fields are grouped by kind, not by band.
    void ChannelBlock(int c)
    {
        for (int b = 0; b < BAND_COUNT; ++b) Add(PresetField::BandFreq, c, b);
        for (int b = 0; b < BAND_COUNT; ++b) Add(PresetField::BandGain, c, b);
        for (int b = 0; b < BAND_COUNT; ++b) Add(PresetField::BandQ, c, b);
        for (PresetField f : {PresetField::HpfType, PresetField::HpfFreq, PresetField::HpfSlope, PresetField::LpfType,
                              PresetField::LpfFreq, PresetField::LpfSlope})
            Add(f, c);
    }
    // From CH7 on, each channel's delay and level word lead its block.
    void Channels(int first, int last)
    {
        // The bounds are inclusive, so Channels(6, 7) writes two channels.
        for (int c = first; c <= last; ++c) {
            Add(PresetField::Delay, c);
            Add(PresetField::LevelWord, c);
            ChannelBlock(c);
        }
    }
    // Output-major order: for outputs 0 to 1 and slots 0 to 1 the lines run (0,0), (0,1), (1,0),
    // (1,1). Both bounds are inclusive.
    void MixLevels(int firstOutput, int lastOutput, int firstSlot, int lastSlot)
    {
        for (int o = firstOutput; o <= lastOutput; ++o)
            for (int s = firstSlot; s <= lastSlot; ++s) Add(PresetField::MixLevel, o, s);
    }
    // Used only by the size check at the end of BuildLines.
    size_t Count() const { return m_next; }

private:
    Lines& m_lines;
    size_t m_next = 0;
};

// Channels 0 to 5 have their delays, levels and master volume in separate runs before their
// channel blocks; channels 6 and up have delay and level just ahead of each block. Mix slots 0 to
// 15 follow each group of outputs, and slots 16 to 19 of every output come last.
Lines BuildLines()
{
    Lines lines{};
    LineWriter w(lines);
    w.Add(PresetField::Version);
    for (int c = 0; c < 6; ++c) w.Add(PresetField::Delay, c);
    for (int c = 0; c < 6; ++c) w.Add(PresetField::LevelWord, c);
    w.Add(PresetField::MasterVolume);
    for (int c = 0; c < 6; ++c) w.ChannelBlock(c);
    w.Channels(6, 7);
    for (int o = 0; o < CHANNEL_COUNT; ++o) w.Add(PresetField::Routing, o);
    w.Add(PresetField::HighMix);
    w.MixLevels(0, 7, 0, 15);
    w.Channels(8, 11);
    w.MixLevels(8, 11, 0, 15);
    for (int g = 0; g < CHANNEL_COUNT; ++g) w.Add(PresetField::LinkGroup, g);
    w.Add(PresetField::CurveMask);
    w.Add(PresetField::BridgeBits);
    w.Channels(12, 15);
    w.MixLevels(12, 15, 0, 15);
    w.MixLevels(0, 15, 16, 19);
    w.Add(PresetField::GroupBlockWord);
    w.Add(PresetField::SubSetup);
    for (int g = 0; g < CHANNEL_COUNT; ++g) w.Add(PresetField::DelayGroup, g);
    // If the table's line count ever differs from PRESET_TEXT_LINE_COUNT, the program stops at
    // first use rather than writing or reading a shifted file.
    if (w.Count() != lines.size()) std::abort();  // the table above is the format
    return lines;
}

// One bit per pair, set only where the pair's mode is BRIDGE_BASIS_FIRST; other modes read as 0.
// With pairs 0 and 2 bridged this way the result is 0b101 = 5.
int BridgeBits(const Model& m)
{
    int bits = 0;
    for (int k = 0; k < PAIR_COUNT; ++k)
        if (m.bridgeMode[k] == BRIDGE_BASIS_FIRST) bits |= 1 << k;
    return bits;
}

// The integer a line holds, taken from the model by the line's field, channel and index.
int32_t LineNumber(const Model& m, const PresetLine& line)
{
    const int c = line.channel, i = line.index;
    switch (line.field) {
    case PresetField::Version: return PRESET_TEXT_FILE_VERSION;
    case PresetField::Delay: return m.delay[c].GetValue();
    // With gain 200 and phase inverted: 200 >> 7 = 1 goes to bit 8 (256), 200 & 0x7F = 72 stays,
    // and the phase adds 0x80. That gives 456, and LevelOfWord(456) returns 200.
    case PresetField::LevelWord: return LevelWord(m.channelGain[c], (m.phaseMask >> c) & 1);
    case PresetField::MasterVolume: return m.masterVolume;
    case PresetField::BandFreq: return m.eqFreq[c][i];
    case PresetField::BandGain: return m.eqGain[c][i];
    // Q lines are printed from eqQ with "%lf" in BuildPresetText, so this value is never written.
    case PresetField::BandQ: return 0;
    case PresetField::HpfType: return m.hpfType[c];
    case PresetField::HpfFreq: return m.hpfFreq[c];
    case PresetField::HpfSlope: return m.hpfSlope[c];
    case PresetField::LpfType: return m.lpfType[c];
    case PresetField::LpfFreq: return m.lpfFreq[c];
    case PresetField::LpfSlope: return m.lpfSlope[c];
    case PresetField::Routing: return m.routing[c];
    // The level keeps its low 7 bits; the switch is bit 7 only when highMixOn is exactly 1.
    case PresetField::HighMix: return (m.highMixLevel & 0x7F) | (m.highMixOn == 1 ? 0x80 : 0);
    case PresetField::MixLevel: return m.mixLevel[c][i];
    case PresetField::LinkGroup: return m.linkGroups[c];
    case PresetField::CurveMask: return m.overlayMask;
    case PresetField::BridgeBits: return BridgeBits(m);
    case PresetField::GroupBlockWord: return m.eqUser3Reserved;
    case PresetField::SubSetup: return m.subSetupMask;
    case PresetField::DelayGroup: return m.delayGroups[c];
    }
    // Reached only by a field value outside the enumerators.
    return 0;
}

// ---- Reading ------------------------------------------------------------------

bool IsBlank(uint16_t u) { return u == ' ' || (u >= '\t' && u <= '\r'); }

// One line's units as "%d" reads them; false for no number or one outside
// 32 bits. Units outside ASCII are never a digit, sign or blank, whatever
// their low byte says.
bool ReadInt(std::span<const uint16_t> line, int32_t& out)
{
    // Skips leading blanks, takes one optional sign, then needs at least one digit. Anything after
    // the digits is ignored, so "12abc" reads 12.
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return false;
    int64_t v = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        v = v * 10 + (line[i] - '0');
        // The bound is one past INT32_MAX, so "-2147483648" still reads. It also stops the loop
        // early, so no digit string can overflow int64.
        if (v > int64_t{INT32_MAX} + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// As "%lf" reads it, in the classic locale the program never leaves; only a
// finite number counts.
bool ReadDouble(std::span<const uint16_t> line, double& out)
{
    // Sized for one line as ReadPresetText cuts it, at most PRESET_TEXT_MAX_LINE_CHARS units plus
    // the terminator.
    char text[PRESET_TEXT_MAX_LINE_CHARS + 1];
    size_t n = 0;
    for (uint16_t u : line) {
        if (u > 0x7F) break;  // ends the number like any other foreign character
        text[n++] = static_cast<char>(u);
    }
    text[n] = 0;
    const char* start = text;
    while (*start && IsBlank(static_cast<uint8_t>(*start))) ++start;
    if (*start == 0) return false;
    char* end = nullptr;
    // strtod stops at the first character that cannot extend the number, like "%lf". Its result
    // depends on the current locale's decimal point.
    const double v = std::strtod(start, &end);
    // This rejects no conversion at all, plus infinities and NaN that strtod can parse from text
    // such as "inf".
    if (end == start || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool Within(int32_t v, uint32_t low, uint32_t high)
{
    // For example, -1 becomes 0xFFFFFFFF, which is above every high bound.
    const uint32_t u = static_cast<uint32_t>(v);  // a negative number fails every range
    return u >= low && u <= high;
}

// The field's test and replacement of one line's text.
PresetLineValue TestLine(const PresetLine& line, std::span<const uint16_t> text, int maxDelay, bool& replaced)
{
    // Returns the value a line will store. Any line that fails sets `replaced`, which is never
    // cleared here, so it stays true across the whole read.
    PresetLineValue v;
    // A unit outside ASCII is never part of a number this program wrote,
    // whatever its low byte says: the line fails its field.
    const bool ascii = std::none_of(text.begin(), text.end(), [](uint16_t u) { return u > 0x7F; });
    if (line.field == PresetField::BandQ) {
        double q = 0;
        // A Q must lie within 0.1 to 10.0; otherwise, or with no readable number, DEFAULT_BAND_Q
        // is stored.
        if (ascii && ReadDouble(text, q) && q >= 0.1 && q <= 10.0) {
            v.q = q;
        } else {
            v.q = DEFAULT_BAND_Q;
            replaced = true;
        }
        return v;
    }
    // If ReadInt fails it leaves v.number at 0, so n is 0 for any line without a number.
    const bool hasNumber = ascii && ReadInt(text, v.number);
    const int32_t n = v.number;
    // A line passes only with a number that also meets its field's test. Otherwise the field's
    // replacement is stored and the read counts as replaced.
    auto test = [&](bool passes, int32_t replacement) {
        if (hasNumber && passes) return;
        v.number = replacement;
        replaced = true;
    };
    switch (line.field) {
    case PresetField::Version: break;
    // Delays must be below maxDelay: with 1000, values 0 to 999 pass. A maxDelay of 0 or less
    // turns every delay into 0.
    case PresetField::Delay: test(maxDelay > 0 && Within(n, 0, static_cast<uint32_t>(maxDelay) - 1), 0); break;
    case PresetField::LevelWord:
        // The phase is taken whatever the level; a failing level becomes 0.
        test(LevelOfWord(static_cast<uint32_t>(n)) <= GAIN_OFF, hasNumber ? (n & 0x80) : 0);
        break;
    case PresetField::MasterVolume: test(Within(n, 0, MASTER_VOLUME_OFF), 0); break;
    // A bad band frequency falls back to that band's standard frequency, picked by the band index.
    case PresetField::BandFreq: test(Within(n, 20, 20000), ISO_BAND_FREQS[line.index]); break;
    case PresetField::BandGain: test(Within(n, 0, 300), DEFAULT_BAND_GAIN); break;
    case PresetField::HpfType:
    case PresetField::LpfType: test(Within(n, 0, FILTER_LINKWITZ_RILEY), FILTER_BUTTERWORTH); break;
    case PresetField::HpfFreq: test(Within(n, 20, 20000), 20); break;
    case PresetField::LpfFreq: test(Within(n, 20, 20000), 20000); break;
    case PresetField::HpfSlope:
    case PresetField::LpfSlope: test(Within(n, 0, SLOPE_OFF), SLOPE_OFF); break;
    case PresetField::HighMix:
        // The switch in bit 7 is taken whatever the level in bits 0 to 6.
        test((n & 0x7F) <= 60, hasNumber ? (n & 0x80) : 0);
        break;
    case PresetField::MixLevel: test(Within(n, 0, 60), 0); break;
    case PresetField::BandQ: break;
    default:
        // Fields that take any number: a line without one leaves the model's value.
        if (!hasNumber) {
            // A field that takes any number keeps the model's current value when the line has no
            // number, rather than writing 0.
            v.keep = true;
            replaced = true;
        }
        break;
    }
    return v;
}

}  // namespace

const Lines& PresetTextLines()
{
    // Built on first call; C++ initialises a function-local static once, even with concurrent
    // callers.
    static const Lines lines = BuildLines();
    return lines;
}

std::string BuildPresetText(const Model& m)
{
    std::string text;
    // A rough starting capacity of eight characters per line; longer lines only cause
    // reallocation.
    text.reserve(PRESET_TEXT_LINE_COUNT * 8);
    char buffer[64];
    for (const PresetLine& line : PresetTextLines()) {
        // "%lf" prints six decimals, so a Q of 1.414 becomes "1.414000\r\n".
        const int n = line.field == PresetField::BandQ
                          ? std::snprintf(buffer, sizeof buffer, "%lf\r\n", m.eqQ[line.channel][line.index])
                          : std::snprintf(buffer, sizeof buffer, "%d\r\n", static_cast<int>(LineNumber(m, line)));
        // snprintf returns the length it wanted, or a negative number on error. The clamp appends
        // only what is in the buffer, and nothing on an error.
        text.append(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
    }
    return text;
}

std::vector<uint8_t> PresetTextFileBytes(const Model& m) { return AllPresetsFileBytes(BuildPresetText(m)); }

PresetTextRead ReadPresetText(std::span<const uint8_t> bytes, int maxDelay)
{
    PresetTextRead read;
    const Lines& map = PresetTextLines();
    // Input past PRESET_TEXT_MAX_FILE_BYTES is never looked at, and halving drops an odd last
    // byte.
    const size_t units = std::min(bytes.size(), PRESET_TEXT_MAX_FILE_BYTES) / 2;
    uint16_t line[PRESET_TEXT_MAX_LINE_CHARS];
    size_t len = 0;
    auto fail = [&] {
        read.lines.clear();
        read.replaced = false;
        read.formatError = true;
        return read;
    };
    for (size_t i = 0; i < units; ++i) {
        // Each unit is little-endian: first byte low, second byte high.
        const uint16_t unit = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        // The text ends at its first NUL unit. A partial line before it is dropped, because only a
        // CR stores a line.
        if (unit == 0) break;
        if (unit != '\r') {
            // A 50th unit before a CR is a format error; this also keeps ReadDouble's buffer from
            // overflowing.
            if (len == PRESET_TEXT_MAX_LINE_CHARS) return fail();
            line[len++] = unit;
            continue;
        }
        const size_t n = read.lines.size();
        const std::span<const uint16_t> text(line, len);
        if (n == 0) {
            int32_t version = 0;
            if (!ReadInt(text, version) || version != PRESET_TEXT_FILE_VERSION) return fail();
            read.lines.push_back(PresetLineValue{false, version, 0});
        } else if (n >= map.size()) {
            return fail();
        } else {
            read.lines.push_back(TestLine(map[n], text, maxDelay, read.replaced));
        }
        len = 0;
        // The unit after a CR is skipped unread, whatever it is. Any other LF stays in the next
        // line, where it counts as a blank.
        ++i;  // the LF, unlooked at
    }
    return read;
}

PresetTextRefresh ApplyPresetText(Model& m, const PresetTextRead& read)
{
    PresetTextRefresh refresh;
    // A rejected text changes nothing, and the refresh comes back all false.
    if (read.formatError) return refresh;
    const Lines& map = PresetTextLines();
    for (size_t n = 1; n < read.lines.size(); ++n) {
        const PresetLineValue& v = read.lines[n];
        if (v.keep) continue;
        const PresetLine& line = map[n];
        const int c = line.channel, i = line.index;
        const int32_t x = v.number;
        // Equaliser changes set the refresh flag only when they hit the channel the window shows.
        const bool current = c == m.currentChannel;
        switch (line.field) {
        case PresetField::Version: break;
        case PresetField::Delay: m.delay[c].SetValue(x); break;
        case PresetField::LevelWord: {
            // Bit 7 of the level word sets or clears this channel's phase bit; the rest of the
            // word is the level.
            if (x & 0x80) m.phaseMask |= 1 << c;
            else m.phaseMask &= ~(1 << c);
            m.channelGain[c] = LevelOfWord(static_cast<uint32_t>(x));
            // The channel's mute bit follows the level: set exactly when the level is GAIN_OFF.
            if (m.channelGain[c] == GAIN_OFF) m.muteMask |= ChannelMuteBit(c);
            else m.muteMask &= ~ChannelMuteBit(c);
            break;
        }
        case PresetField::MasterVolume:
            m.masterVolume = x;
            // The master mute works the same way, set exactly when the volume is
            // MASTER_VOLUME_OFF.
            if (x == MASTER_VOLUME_OFF) m.muteMask |= MUTE_BIT_MASTER;
            else m.muteMask &= ~MUTE_BIT_MASTER;
            break;
        case PresetField::BandFreq: m.eqFreq[c][i] = x; refresh.currentChannelEq |= current; break;
        case PresetField::BandGain: m.eqGain[c][i] = x; refresh.currentChannelEq |= current; break;
        case PresetField::BandQ:
            m.eqQ[c][i] = v.q;
            // Keeps the Q's index in step with its value, so the two never disagree after a load.
            m.eqQIndex[c][i] = FindQIndex(v.q);
            refresh.currentChannelEq |= current;
            break;
        case PresetField::HpfType: m.hpfType[c] = x; refresh.currentChannelEq |= current; break;
        case PresetField::HpfFreq: m.hpfFreq[c] = x; refresh.currentChannelEq |= current; break;
        case PresetField::HpfSlope: m.hpfSlope[c] = x; refresh.currentChannelEq |= current; break;
        case PresetField::LpfType: m.lpfType[c] = x; refresh.currentChannelEq |= current; break;
        case PresetField::LpfFreq: m.lpfFreq[c] = x; refresh.currentChannelEq |= current; break;
        case PresetField::LpfSlope: m.lpfSlope[c] = x; refresh.currentChannelEq |= current; break;
        case PresetField::Routing:
            // Only a changed routing word flags its row: a change on output 3 sets bit 3 (8).
            if (m.routing[c] != x) {
                m.routing[c] = x;
                refresh.routingRows |= static_cast<uint16_t>(1u << c);
            }
            break;
        case PresetField::HighMix: {
            const uint8_t on = (x & 0x80) ? 1 : 0;
            // The button needs a refresh only when the switch changes; the level is stored either
            // way.
            if (on != m.highMixOn) {
                m.highMixOn = on;
                refresh.highMixButton = true;
            }
            m.highMixLevel = x & 0x7F;
            break;
        }
        // Mix levels and link groups change no control that the refresh reports.
        case PresetField::MixLevel: m.mixLevel[c][i] = x; break;
        case PresetField::LinkGroup: m.linkGroups[c] = x; break;
        // These words are cut to 16 bits; any higher bits in the number are lost.
        case PresetField::CurveMask: m.overlayMask = static_cast<uint16_t>(x); break;
        case PresetField::BridgeBits:
            // This undoes BridgeBits: a set bit k gives BRIDGE_BASIS_FIRST, a clear one
            // BRIDGE_OFF. Bits from PAIR_COUNT up are ignored.
            for (int k = 0; k < PAIR_COUNT; ++k) m.bridgeMode[k] = (x >> k) & 1 ? BRIDGE_BASIS_FIRST : BRIDGE_OFF;
            break;
        case PresetField::GroupBlockWord: m.eqUser3Reserved = static_cast<uint16_t>(x); break;
        case PresetField::SubSetup: m.subSetupMask = static_cast<uint16_t>(x); break;
        case PresetField::DelayGroup: m.delayGroups[c] = static_cast<uint16_t>(x); break;
        }
    }
    return refresh;
}

void FinishPresetTextLoad(Model& m)
{
    // Clears the four-channel bridge after every load, whatever the firmware.
    m.quadBridgeMode = 0;
    // The firmware dates are compared as plain integers; older firmware loses the fields it cannot
    // hold.
    if (m.firmwareDate < 190821) {
        std::fill(std::begin(m.linkGroups), std::end(m.linkGroups), 0);
        m.overlayMask = 0;
        std::fill(std::begin(m.bridgeMode), std::end(m.bridgeMode), int{BRIDGE_OFF});
    }
    if (m.firmwareDate < 201007) {
        // Only the values: the processor's copy of the group block stays as
        // it was read back, so the synchronisation carries the zeros.
        m.eqUser3Reserved = 0;
        m.subSetupMask = 0;
        std::fill(std::begin(m.delayGroups), std::end(m.delayGroups), uint16_t{0});
    }
}

}  // namespace kestra
