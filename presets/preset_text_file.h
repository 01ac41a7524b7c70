// PresetTextFile: one preset as a PC text file, 1991 lines of one decimal
// number each, UTF-16LE without a byte-order mark, every line ended by CR LF
// and the whole text by one NUL unit. All 16 channels are carried whatever the
// device type. One table says what every line holds; the writer and the reader
// both walk it, so the two can never disagree on a line.
//
// Loading is two steps: the reader checks the whole text first, so a file
// with a format error changes nothing; only then does the apply step write
// the model, and the window refreshes what it names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"

namespace kestra {

constexpr int PRESET_TEXT_LINE_COUNT = 1991;
constexpr int PRESET_TEXT_FILE_VERSION = 2;
constexpr size_t PRESET_TEXT_MAX_LINE_CHARS = 49;
// No file can be told apart from another after this many bytes: 1992 lines
// of 49 units, CR and LF hold every line the format allows plus the one that
// is too many, and a longer line is an error within them.
constexpr size_t PRESET_TEXT_MAX_FILE_BYTES = 2 * (PRESET_TEXT_LINE_COUNT + 1) * (PRESET_TEXT_MAX_LINE_CHARS + 2);

enum class PresetField : uint8_t {
    Version,
    Delay,          // channel
    LevelWord,      // channel: level and phase
    MasterVolume,
    BandFreq,       // channel, band
    BandGain,       // channel, band
    BandQ,          // channel, band (the only lines with a fraction)
    HpfType,        // channel
    HpfFreq,
    HpfSlope,
    LpfType,
    LpfFreq,
    LpfSlope,
    Routing,        // output
    HighMix,        // the high-level mix byte
    MixLevel,       // output, slot
    LinkGroup,      // group
    CurveMask,
    BridgeBits,
    GroupBlockWord,
    SubSetup,
    DelayGroup,     // group
};

struct PresetLine {
    PresetField field;
    uint8_t channel = 0;  // channel, output or group
    uint8_t index = 0;    // band or mix slot
};

// Line n of the file, n from 0 to 1990.
const std::array<PresetLine, PRESET_TEXT_LINE_COUNT>& PresetTextLines();

// Level and phase of a channel in one word: bits 0 to 6 the low bits of the
// level, bit 7 the phase, bits 8 and up the rest of the level.
constexpr int32_t LevelWord(int gain, bool inverted)
{
    return static_cast<int32_t>(((static_cast<uint32_t>(gain) >> 7) << 8) | (static_cast<uint32_t>(gain) & 0x7F) |
                                (inverted ? 0x80u : 0u));
}
constexpr int LevelOfWord(uint32_t word) { return static_cast<int>(((word >> 8) << 7) | (word & 0x7F)); }

// The whole text of the model as the save writes it (ASCII, CR LF lines).
std::string BuildPresetText(const Model& m);
// The file's bytes: the text as UTF-16LE, then one NUL unit.
std::vector<uint8_t> PresetTextFileBytes(const Model& m);

// One line as the reader leaves it after its field's test: the value to
// store, or nothing to store for a line that failed a field without a
// replacement.
struct PresetLineValue {
    bool keep = false;
    int32_t number = 0;
    double q = 0;
};

struct PresetTextRead {
    // Lines 0 up to the last complete one; none when the text has a format error.
    std::vector<PresetLineValue> lines;
    bool replaced = false;     // some value failed its field's test
    bool formatError = false;  // line 0 not 2, a line of 50 units, a 1992nd line
};

// Checks the whole file (its bytes, of which it reads no more than
// PRESET_TEXT_MAX_FILE_BYTES): the text ends at its first NUL unit or at the
// end of the bytes (an odd last byte is half a unit and dropped); a line
// ends at CR, the unit after the CR is skipped as its LF, and characters
// after the last CR are dropped. A number is read like "%d" ("%lf" on Q
// lines): blanks, a sign, the digits, the rest of the line ignored. A line
// without a number, a number outside the 32-bit range, a Q that is not a
// finite number and a line holding a unit outside ASCII fail their field
// like a value out of its range. maxDelay: delays must lie below it.
PresetTextRead ReadPresetText(std::span<const uint8_t> bytes, int maxDelay);

// What the window must show anew after the apply step, besides the channel
// strip (every delay, level, phase, mute and the master), which a file of
// more than 13 lines always changes.
struct PresetTextRefresh {
    uint16_t routingRows = 0;     // outputs whose routing word changed: their grid cells
    bool highMixButton = false;   // the switch changed: button 1465
    bool currentChannelEq = false;  // the equaliser and filter controls of the current channel
};

// Writes every line of a checked text into the model, in file order.
PresetTextRefresh ApplyPresetText(Model& m, const PresetTextRead& read);

// The closing steps the model takes after a load without a format error:
// no four-channel bridge, and what the processor's firmware cannot hold is
// cleared (before 190821 the link groups, curve mask and bridges, before
// 201007 the group block's word, the Sub Setup set and the delay groups).
void FinishPresetTextLoad(Model& m);

}  // namespace kestra
