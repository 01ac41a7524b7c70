/*
 * Tests the preset text file. A model is written as CR LF lines in UTF-16 little-endian with a
 * closing NUL, and read back line by line with each value checked against its field. Reading runs
 * in three steps: ReadPresetText takes the model's maxDelay and reports a format error, the lines,
 * and whether any value was replaced; ApplyPresetText moves the values into a model;
 * FinishPresetTextLoad clears what the firmware date cannot hold. Load runs these in that order
 * and applies nothing on a format error. DistinctModel gives each field its own value for round
 * trips, and Target is the model files are loaded into.
 */
#include <doctest/doctest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model/defaults.h"
#include "model/values.h"
#include "link/file_bytes.h"
#include "presets/pc_file.h"
#include "presets/preset_text_file.h"
#include "temp_path.h"

using namespace kestra;

namespace {

using Bytes = std::vector<uint8_t>;

// Every variable the file carries set to a value of its own.
Model DistinctModel()
{
    Model m;
    m.firmwareDate = 201007;
    m.maxDelay = 850;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        // Channel 9's delay is 849, one below maxDelay and so the largest accepted value. Channel
        // 4 is off, and channel 6 routes a negative number.
        m.delay[c].SetValue(c == 8 ? 849 : 11 + 37 * c);
        m.channelGain[c] = c == 3 ? GAIN_OFF : 7 + 31 * c;
        m.routing[c] = c == 5 ? -123456 : 0x10001 * (c + 1);
        m.linkGroups[c] = 3 << c;
        m.delayGroups[c] = static_cast<uint16_t>(0x8001 + c);
        m.hpfType[c] = c % 3;
        m.lpfType[c] = (c + 1) % 3;
        m.hpfSlope[c] = c % 9;
        m.lpfSlope[c] = (c + 4) % 9;
        m.hpfFreq[c] = 20 + c;
        m.lpfFreq[c] = 20000 - c;
        for (int b = 0; b < BAND_COUNT; ++b) {
            const int k = c * BAND_COUNT + b;
            m.eqFreq[c][b] = 20 + k;
            m.eqGain[c][b] = k % 301;
            // Q runs from 0.10 to 9.99 in steps of 0.01; k = 1, for example, gives (10 + 1) / 100
            // = 0.11.
            m.eqQ[c][b] = (10 + k % 990) / 100.0;
        }
        for (int s = 0; s < INPUT_COUNT; ++s) m.mixLevel[c][s] = (c * INPUT_COUNT + s) % 61;
    }
    // CH1's first band holds the default Q, so the load can be checked to give the default index.
    m.eqQ[0][0] = DEFAULT_BAND_Q;
    m.phaseMask = 0xA5A5;
    // The mute mask agrees with channel 4's GAIN_OFF gain, since loading sets the mute bit from
    // the level.
    m.muteMask = ChannelMuteBit(3);
    m.masterVolume = 37;
    m.highMixOn = 1;
    m.highMixLevel = 42;
    m.overlayMask = 0x5AA5;
    for (int k = 0; k < PAIR_COUNT; ++k) m.bridgeMode[k] = k % 3 == 0 ? BRIDGE_BASIS_FIRST : BRIDGE_OFF;
    m.eqUser3Reserved = 0x1234;
    m.subSetupMask = 0x0F0F;
    return m;
}

std::vector<std::u16string> TextLines(const Model& m)
{
    const std::string text = BuildPresetText(m);
    std::vector<std::u16string> lines;
    size_t start = 0;
    // The text is split only at CR LF, and text after the last CR LF is dropped. Each char is
    // widened to one code unit.
    for (size_t cr; (cr = text.find("\r\n", start)) != std::string::npos; start = cr + 2)
        lines.emplace_back(text.begin() + static_cast<long>(start), text.begin() + static_cast<long>(cr));
    return lines;
}

Bytes Utf16(const std::u16string& text, bool nul = true)
{
    Bytes out;
    // Each unit is written low byte first, and nul appends the two-byte terminator the writer also
    // ends with.
    for (char16_t u : text) out.insert(out.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
    if (nul) out.insert(out.end(), {0, 0});
    return out;
}

Bytes Join(const std::vector<std::u16string>& lines, const std::u16string& after = u"")
{
    std::u16string text;
    for (const auto& l : lines) text += l + u"\r\n";
    // after follows the last CR LF, so it can add a stray line or a partial one.
    return Utf16(text + after);
}

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A model unlike the distinct one, to load files into.
Model Target()
{
    Model m;
    // Reset values are used instead of DistinctModel's, so a loaded value shows where it came
    // from. quadBridgeMode 3 is there to be cleared by the closing step.
    ResetAllParameters(m);
    m.firmwareDate = 201007;
    m.maxDelay = 850;
    m.quadBridgeMode = 3;
    return m;
}

struct Loaded {
    Model m;
    PresetTextRead read;
};

Loaded Load(const Bytes& file, Model m = Target())
{
    // m is a copy, so the caller's model is left alone, and maxDelay comes from the model being
    // loaded into.
    Loaded out{m, ReadPresetText(file, m.maxDelay)};
    // On a format error the copy is left untouched and is not passed to FinishPresetTextLoad
    // either.
    if (!out.read.formatError) {
        ApplyPresetText(out.m, out.read);
        FinishPresetTextLoad(out.m);
    }
    return out;
}

}  // namespace

TEST_CASE("a preset text file is written to the byte and loads back every value it carries")
{
    const Model saved = DistinctModel();
    const Bytes file = PresetTextFileBytes(saved);
    const std::string text = BuildPresetText(saved);
    const auto lines = TextLines(saved);

    REQUIRE(lines.size() == PRESET_TEXT_LINE_COUNT);
    // Two bytes per character, plus a two-byte NUL.
    CHECK(file.size() == 2 * text.size() + 2);
    CHECK(Bytes(file.begin(), file.begin() + 6) == Bytes{'2', 0, '\r', 0, '\n', 0});  // no byte-order mark
    CHECK(Bytes(file.end() - 6, file.end()) == Bytes{'\r', 0, '\n', 0, 0, 0});
    CHECK(lines[1] == u"11");
    CHECK(lines[13] == u"37");
    CHECK(lines[955] == u"849");  // CH9's delay
    // CH9 is inverted because bit 8 of phaseMask 0xA5A5 is set, and its level is 7 + 31 * 8 = 255.
    CHECK(lines[956] == U(std::to_string(LevelWord(7 + 31 * 8, true))));
    CHECK(lines[76] == u"4.320000");
    CHECK(lines[810 + 5] == u"-123456");
    // The switch is bit 7: 42 + 128 = 170.
    CHECK(lines[826] == u"170");  // 42 with the switch on
    // The bridge pairs are bits of one word: 1 + 8 + 64 = 73.
    CHECK(lines[1440] == u"73");  // pairs 0, 3 and 6
    // The last line is CH16's delay group, 0x8001 + 15 = 0x8010.
    CHECK(lines[1990] == u"32784");
    // Exactly the 496 Q lines hold a point: 76-106 of CH1 up to 1808-1838 of CH16.
    std::vector<int> qLines;
    for (int n = 0; n < PRESET_TEXT_LINE_COUNT; ++n)
        if (lines[n].find(u'.') != std::u16string::npos) qLines.push_back(n);
    // 16 channels of 31 bands each give the 496 Q lines.
    REQUIRE(qLines.size() == 496);
    CHECK(qLines[0] == 76);
    CHECK(qLines[30] == 106);
    CHECK(qLines[31] == 175);
    CHECK(qLines[465] == 1808);
    CHECK(qLines.back() == 1838);

    const Loaded back = Load(file);
    CHECK_FALSE(back.read.formatError);
    CHECK_FALSE(back.read.replaced);
    const Model& m = back.m;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        CAPTURE(c);
        CHECK(m.delay[c].GetValue() == saved.delay[c].GetValue());
        CHECK(m.channelGain[c] == saved.channelGain[c]);
        CHECK(m.routing[c] == saved.routing[c]);
        CHECK(m.linkGroups[c] == saved.linkGroups[c]);
        CHECK(m.delayGroups[c] == saved.delayGroups[c]);
        CHECK(m.hpfType[c] == saved.hpfType[c]);
        CHECK(m.lpfType[c] == saved.lpfType[c]);
        CHECK(m.hpfSlope[c] == saved.hpfSlope[c]);
        CHECK(m.lpfSlope[c] == saved.lpfSlope[c]);
        CHECK(m.hpfFreq[c] == saved.hpfFreq[c]);
        CHECK(m.lpfFreq[c] == saved.lpfFreq[c]);
        CHECK(std::memcmp(m.eqFreq[c], saved.eqFreq[c], sizeof m.eqFreq[c]) == 0);
        CHECK(std::memcmp(m.eqGain[c], saved.eqGain[c], sizeof m.eqGain[c]) == 0);
        CHECK(std::memcmp(m.eqQ[c], saved.eqQ[c], sizeof m.eqQ[c]) == 0);
        CHECK(std::memcmp(m.mixLevel[c], saved.mixLevel[c], sizeof m.mixLevel[c]) == 0);
    }
    // The default Q loads with the default index.
    CHECK(m.eqQIndex[0][0] == DEFAULT_BAND_Q_INDEX);
    CHECK(m.phaseMask == saved.phaseMask);
    CHECK(m.muteMask == saved.muteMask);
    CHECK(m.masterVolume == saved.masterVolume);
    CHECK(m.highMixOn == 1);
    CHECK(m.highMixLevel == 42);
    CHECK(m.overlayMask == saved.overlayMask);
    CHECK(std::memcmp(m.bridgeMode, saved.bridgeMode, sizeof m.bridgeMode) == 0);
    CHECK(m.eqUser3Reserved == saved.eqUser3Reserved);
    CHECK(m.subSetupMask == saved.subSetupMask);
    // quadBridgeMode ends at 0 after the closing step, whatever Target held.
    CHECK(m.quadBridgeMode == 0);
    // Writing the loaded model again gives the same bytes, so no value drifts through a round
    // trip.
    CHECK(PresetTextFileBytes(m) == file);
}

// In these rows the word holds the level's low seven bits in bits 0-6, the phase in bit 7, and the
// rest of the level from bit 8 up. 150 is 128 + 22, so the inverted word is 256 + 22 + 128 = 406;
// 600 is 4 * 128 + 88, giving 1024 + 88 = 1112. 1113 reads as level 601, over 600, so it is
// replaced by 0 while bit 7 still sets the phase.
TEST_CASE("level words carry level and phase; a level over 600 becomes 0 and keeps its phase")
{
    struct Case {
        int word, level;
        bool inverted, replaced;
    };
    const Case cases[] = {
        {0, 0, false, false},      {256, 128, false, false}, {406, 150, true, false}, {1112, 600, false, false},
        {1240, 600, true, false},  {1113, 0, false, true},   {1241, 0, true, true},
    };
    const auto base = TextLines(Target());
    for (const Case& c : cases) {
        CAPTURE(c.word);
        // LevelWord is compared only for the rows it could have written.
        if (c.level < GAIN_OFF && !c.replaced) CHECK(LevelWord(c.level, c.inverted) == c.word);
        auto lines = base;
        lines[7] = U(std::to_string(c.word));  // CH1
        const Loaded r = Load(Join(lines));
        CHECK(r.m.channelGain[0] == c.level);
        CHECK(((r.m.phaseMask & 1) != 0) == c.inverted);
        // A level equal to GAIN_OFF must also set CH1's mute bit.
        CHECK(((r.m.muteMask & ChannelMuteBit(0)) != 0) == (c.level == GAIN_OFF));
        CHECK(r.read.replaced == c.replaced);
    }
}

TEST_CASE("values that fail their field are replaced, or kept where the field has no replacement")
{
    struct Case {
        const char* name;
        int line;
        std::u16string text;
        bool replaced;
        bool (*holds)(const Model&);
    };
    // Bounds in these rows: a delay must be below maxDelay 850; 4294967296 is 2^32, one past 32
    // bits; Q runs from 0.1 to 10; high mix 188 is the switch's 128 plus 60, while 189 would be
    // level 61; and the curve mask keeps the low 16 bits of 65537, which is 1.
    const Case cases[] = {
        {"delay 849 under 850", 1, u"849", false, [](const Model& m) { return m.delay[0].GetValue() == 849; }},
        {"delay 850", 1, u"850", true, [](const Model& m) { return m.delay[0].GetValue() == 0; }},
        {"delay -1", 1, u"-1", true, [](const Model& m) { return m.delay[0].GetValue() == 0; }},
        {"delay beyond 32 bits", 1, u"4294967296", true, [](const Model& m) { return m.delay[0].GetValue() == 0; }},
        {"a unit whose low byte is a digit", 1, u"\u0131\u0130", true, [](const Model& m) { return m.delay[0].GetValue() == 0; }},
        {"master 60 mutes", 13, u"60", false, [](const Model& m) { return m.masterVolume == 60 && (m.muteMask & MUTE_BIT_MASTER); }},
        {"master 61", 13, u"61", true, [](const Model& m) { return m.masterVolume == 0; }},
        {"49 characters, leading zeros", 13, U(std::string(48, '0') + "7"), false, [](const Model& m) { return m.masterVolume == 7; }},
        {"49 digits", 13, U(std::string(49, '9')), true, [](const Model& m) { return m.masterVolume == 0; }},
        {"band 4 at 19 Hz", 14 + 4, u"19", true, [](const Model& m) { return m.eqFreq[0][4] == 50; }},
        {"band 4 at 20 Hz", 14 + 4, u" +20xyz", false, [](const Model& m) { return m.eqFreq[0][4] == 20; }},
        {"band 4 at 20000 Hz", 14 + 4, u"20000", false, [](const Model& m) { return m.eqFreq[0][4] == 20000; }},
        {"gain 301", 14 + 31, u"301", true, [](const Model& m) { return m.eqGain[0][0] == 150; }},
        {"Q 0.099", 76, u"0.099", true, [](const Model& m) { return m.eqQ[0][0] == DEFAULT_BAND_Q && m.eqQIndex[0][0] == 87; }},
        {"Q 0.1", 76, u"0.100000", false, [](const Model& m) { return m.eqQ[0][0] == 0.1; }},
        {"Q 10", 76, u"10.000000", false, [](const Model& m) { return m.eqQ[0][0] == 10.0; }},
        {"Q 4.32", 77, u"4.32", false, [](const Model& m) { return m.eqQIndex[0][1] == 87; }},
        {"Q nan", 76, u"nan", true, [](const Model& m) { return m.eqQ[0][0] == DEFAULT_BAND_Q; }},
        {"Q inf", 76, u"inf", true, [](const Model& m) { return m.eqQ[0][0] == DEFAULT_BAND_Q; }},
        {"Q without a number", 76, u"", true, [](const Model& m) { return m.eqQ[0][0] == DEFAULT_BAND_Q; }},
        {"Q with a unit outside ASCII", 76, u"1.5\u4E00", true, [](const Model& m) { return m.eqQ[0][0] == DEFAULT_BAND_Q; }},
        {"high-pass 25000 Hz", 14 + 94, u"25000", true, [](const Model& m) { return m.hpfFreq[0] == 20; }},
        {"high-pass slope 9", 14 + 95, u"9", true, [](const Model& m) { return m.hpfSlope[0] == SLOPE_OFF; }},
        {"low-pass type 3", 14 + 96, u"3", true, [](const Model& m) { return m.lpfType[0] == FILTER_BUTTERWORTH; }},
        {"low-pass 0 Hz", 14 + 97, u"0", true, [](const Model& m) { return m.lpfFreq[0] == 20000; }},
        {"mix level -1", 827, u"-1", true, [](const Model& m) { return m.mixLevel[0][0] == 0; }},
        {"high mix 188", 826, u"188", false, [](const Model& m) { return m.highMixOn == 1 && m.highMixLevel == 60; }},
        {"high mix 189", 826, u"189", true, [](const Model& m) { return m.highMixOn == 1 && m.highMixLevel == 0; }},
        {"bridge bits 0x101", 1440, u"257", false,
         [](const Model& m) { return m.bridgeMode[0] == 1 && m.bridgeMode[1] == 0 && m.bridgeMode[7] == 0; }},
        {"routing takes any 32-bit number", 810, u"-2147483648", false, [](const Model& m) { return m.routing[0] == INT32_MIN; }},
        {"routing beyond 32 bits is kept", 810, u"2147483648", true, [](const Model& m) { return m.routing[0] == 77; }},
        {"link group without a number is kept", 1423, u"x", true, [](const Model& m) { return m.linkGroups[0] == 5; }},
        {"curve mask keeps 16 bits", 1439, u"65537", false, [](const Model& m) { return m.overlayMask == 1; }},
    };
    Model base = Target();
    // Routing and link group 0 get values of their own, so rows that keep the old value can be
    // told apart from rows that reset it.
    base.routing[0] = 77;
    base.linkGroups[0] = 5;
    const auto lines = TextLines(base);
    for (const Case& c : cases) {
        CAPTURE(c.name);
        auto edited = lines;
        edited[static_cast<size_t>(c.line)] = c.text;
        // Each row edits one line of the base text and loads it onto base itself.
        const Loaded r = Load(Join(edited), base);
        CHECK_FALSE(r.read.formatError);
        CHECK(r.read.replaced == c.replaced);
        CHECK(c.holds(r.m));
    }
}

TEST_CASE("a file with a format error changes nothing; short files and stray endings load what they hold")
{
    const auto lines = TextLines(DistinctModel());
    // with replaces one line of DistinctModel's text.
    auto with = [&](int line, const std::u16string& text) {
        auto l = lines;
        l[static_cast<size_t>(line)] = text;
        return Join(l);
    };
    std::u16string lfOnly;
    for (const auto& l : lines) lfOnly += l + u"\n";
    Bytes odd = Join(lines, u"");
    odd.pop_back();  // the NUL's second byte: the text still ends there
    odd.pop_back();
    // A single byte 0x41 after the last CR LF leaves an odd byte count and no NUL.
    odd.push_back(0x41);
    auto bom = lines;
    bom[0] = u"\uFEFF2";
    Bytes afterNul = Join({u"2", u"5"});
    const Bytes tail = Utf16(u"3\r\n7\r\n", false);
    afterNul.insert(afterNul.end(), tail.begin(), tail.end());

    struct Case {
        const char* name;
        Bytes file;
        bool formatError;
        size_t lines;
    };
    const Case cases[] = {
        {"line 0 holds 3", with(0, u"3"), true, 0},
        {"byte-order mark", Join(bom), true, 0},
        {"49 units", with(500, U(std::string(46, ' ') + "150")), false, 1991},
        {"50 units", with(500, U(std::string(47, ' ') + "150")), true, 0},
        {"a 1992nd line, empty", Join(lines, u"\r\n"), true, 0},
        {"LF-only line ends", Utf16(lfOnly), true, 0},
        {"text after a NUL", afterNul, false, 2},
        {"odd byte count", odd, false, 1991},
        {"no final NUL", Utf16(u"2\r\n5\r\n", false), false, 2},
        {"a last line without CR", Utf16(u"2\r\n5\r\n6"), false, 2},
        {"empty file", Bytes{}, false, 0},
        {"line 0 alone", Utf16(u"2\r\n"), false, 1},
        {"no CR at all", Utf16(u"2"), false, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const Model before = Target();
        const PresetTextRead read = ReadPresetText(c.file, before.maxDelay);
        CHECK(read.formatError == c.formatError);
        CHECK(read.lines.size() == c.lines);
        Model m = before;
        ApplyPresetText(m, read);
        if (c.formatError || c.lines <= 1) CHECK(std::memcmp(&m, &before, sizeof m) == 0);
    }
    // After the NUL: only line 1 of "2, 5" counts.
    Model m = Target();
    ApplyPresetText(m, ReadPresetText(afterNul, m.maxDelay));
    CHECK(m.delay[0].GetValue() == 5);
    CHECK(m.delay[1].GetValue() == 0);
}

// At 190820 link groups, the overlay mask and bridge modes are cleared; from 190821 they are kept.
// The sub setup mask, delay groups and eqUser3Reserved are cleared through 201006 and kept at
// 201007. quadBridgeMode is cleared at every date, and routing is never touched.
TEST_CASE("the closing steps clear what the processor's firmware cannot hold")
{
    struct Case {
        int firmwareDate;
        bool linksKept, groupsKept;
    };
    const Case cases[] = {{190820, false, false}, {190821, true, false}, {201006, true, false}, {201007, true, true}};
    for (const Case& c : cases) {
        CAPTURE(c.firmwareDate);
        Model m = DistinctModel();
        m.quadBridgeMode = 2;
        m.firmwareDate = c.firmwareDate;
        FinishPresetTextLoad(m);
        CHECK(m.quadBridgeMode == 0);
        CHECK((m.linkGroups[3] != 0) == c.linksKept);
        CHECK((m.overlayMask != 0) == c.linksKept);
        CHECK((m.bridgeMode[0] != 0) == c.linksKept);
        CHECK((m.subSetupMask != 0) == c.groupsKept);
        CHECK((m.delayGroups[5] != 0) == c.groupsKept);
        CHECK((m.eqUser3Reserved != 0) == c.groupsKept);
        CHECK(m.routing[2] == DistinctModel().routing[2]);
    }
}

TEST_CASE("PC files: the extension is compared exactly and reads stop where the format does")
{
    // The match is case-sensitive and looks only at the file name's last extension; a dot in a
    // directory name gives no extension.
    CHECK(FileExtensionIs("C:\\x.y\\CarModel_Data.txt", "txt"));
    CHECK_FALSE(FileExtensionIs("C:/x/CarModel_Data.TXT", "txt"));
    CHECK_FALSE(FileExtensionIs("x.INI", "ini"));
    CHECK_FALSE(FileExtensionIs("x.ini.bak", "ini"));
    CHECK_FALSE(FileExtensionIs("C:/x.ini/noextension", "ini"));

    const std::string path = test::UniqueTempPath("head.bin").string();
    Bytes big(PRESET_TEXT_MAX_FILE_BYTES + 1000, 0x20);
    REQUIRE(WriteFileBytes(path, big));
    // With a limit, only the first PRESET_TEXT_MAX_FILE_BYTES bytes come back; without one, the
    // whole file does.
    const auto head = ReadFileBytes(path, PRESET_TEXT_MAX_FILE_BYTES);
    REQUIRE(head);
    CHECK(head->size() == PRESET_TEXT_MAX_FILE_BYTES);
    CHECK(ReadFileBytes(path)->size() == big.size());
    std::filesystem::remove(path);
    // A file that no longer exists gives no value rather than empty bytes.
    CHECK_FALSE(ReadFileBytes(path, 10));
    // A path under a directory that does not exist makes the write report failure.
    CHECK_FALSE(WriteFileBytes(path + "/sub/x.txt", big));
}
