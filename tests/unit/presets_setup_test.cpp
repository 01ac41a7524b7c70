// The Setup dialog's rules: the power word on the wire, the two boxes' texts,
// commits and steps, the layout at every band and the firmware gate, and the
// factory reset's model changes.
#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "model/keys.h"
#include "presets/setup.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"
#include "unit/link_test_util.h"

namespace kestra {

using test::Bytes;

// The payload is command 0x1F followed by three bytes of the word, low byte first. The word packs
// the auto-mute index in bits 0-3, power save on in bit 8 and the seconds from bit 9. For 7s, on,
// 120 s this gives 2 + 256 + 120 * 512 = 61698 = 0xF102, sent as 02 F1 00. 600 s reaches bit 18
// because 600 = 512 + 88.
TEST_CASE("power word: the dialog's three settings reach the processor as the command 1F")
{
    struct Row {
        const char* what;
        PowerSettings settings;
        Bytes sent;
    };
    const Row rows[] = {
        {"7s, on, 120 s", {2, 1, 120}, {0x1F, 0x02, 0xF1, 0x00}},
        {"10s, on, 45 s", {3, 1, 45}, {0x1F, 0x03, 0x5B, 0x00}},
        {"20s, on, 600 s: bit 18 set", {5, 1, 600}, {0x1F, 0x05, 0xB1, 0x04}},
        {"OFF, off, 30 s", {0, 0, 30}, {0x1F, 0x00, 0x3C, 0x00}},
    };
    for (const Row& r : rows) {
        CAPTURE(r.what);
        test::LinkFixture f;
        const uint32_t word = PackPowerWord(r.settings);
        // Each row must survive a round trip through UnpackPowerWord before it is sent.
        CHECK(UnpackPowerWord(word) == r.settings);
        // The link takes the word as a signed 32-bit value.
        REQUIRE(f.link.SendPowerSetting(static_cast<int32_t>(word)));
        CHECK(test::SentPayloads(f.link) == std::vector<Bytes>{r.sent});
    }
}

TEST_CASE("power word from the processor: the index from bits 0-3, ten bits of seconds, and kept on a toggle")
{
    // Index 6 is no choice of the list, bits 4-7 and 19-23 are not ours.
    const uint32_t fromProcessor = 0x06 | 0xF0 | (1u << 8) | (200u << 9) | (0x1Fu << 19);
    // Unpacking keeps bits 0-3, bit 8 and the ten bits from bit 9, here 6, on and 200. Toggling
    // clears bit 8, and the repack drops the foreign bits 4-7 and 19-23, leaving 6 + 200 * 512.
    const PowerSettings s = UnpackPowerWord(fromProcessor);
    CHECK(s.autoMuteIndex == 6);
    CHECK(s.powerSaveOn == 1);
    CHECK(s.powerSaveSeconds == 200);
    const PowerSettings off = TogglePowerSave(s);
    CHECK(PackPowerWord(off) == (6u | (200u << 9)));
    // A second toggle restores the settings exactly, so only the on flag ever changes.
    CHECK(TogglePowerSave(off) == s);
    // Nothing received: all zero, and a toggle sends seconds 0 as they are.
    CHECK(PackPowerWord(TogglePowerSave(UnpackPowerWord(0))) == (1u << 8));
}

TEST_CASE("mix volume box: what a typed text stores")
{
    struct Row {
        std::u16string text;
        int current;
        std::optional<int> stored;  // nothing: refused, nothing sent
    };
    // Accepted forms are OFF in any case, stored as 60; a minus sign, one or two digits and an
    // optional d, for 0-60; and 0 with an optional d or dB. Every accepted text is at most three
    // units, which is why -7dB is refused while -7d is taken. A text equal to the current value
    // gives nothing.
    const Row rows[] = {
        {u"OFF", 0, 60}, {u"off", 0, 60}, {u"oFf", 0, 60},
        {u"-7", 0, 7}, {u"-07", 0, 7}, {u"-7d", 0, 7},
        {u"0", 12, 0}, {u"0dB", 12, 0}, {u"0d", 12, 0},
        {u"-60", 0, 60}, {u"-00", 5, 0},
        {u"-61", 0, std::nullopt}, {u"-99", 0, std::nullopt},
        {u"-a", 0, std::nullopt}, {u"--", 0, std::nullopt}, {u"-", 0, std::nullopt},
        {u"-7dB", 0, std::nullopt}, {u"-12dB", 0, std::nullopt},  // as the box shows it: too long
        {u"7", 0, std::nullopt}, {u"00", 5, std::nullopt}, {u"", 5, std::nullopt}, {u"ON", 5, std::nullopt},
        {u"dB", 5, std::nullopt},
        // The value already stored sends nothing.
        {u"-12", 12, std::nullopt}, {u"OFF", 60, std::nullopt}, {u"0dB", 0, std::nullopt},
        // Each character by the low byte of its code unit.
        {u"\u012D\u0137", 0, 7},
    };
    for (const Row& r : rows) {
        // CAPTURE narrows each code unit to a char, and only for the log.
        CAPTURE(std::string(r.text.begin(), r.text.end()));
        CAPTURE(r.current);
        // In the last row the low bytes 0x2D and 0x37 read as -7.
        CHECK(CommitMixVolume(r.current, r.text) == r.stored);
    }
}

TEST_CASE("seconds box: what a typed text stores")
{
    struct Row {
        std::u16string text;
        std::optional<int> stored;
    };
    // Accepted values run from 30 to 600, with leading zeros and one optional lowercase s. 029 is
    // refused for its value, 30S for the uppercase S, and 120ss and 4a for the extra characters.
    // The current value 0 is outside the range, so no accepted row equals it.
    const Row rows[] = {
        {u"45", 45}, {u"45s", 45}, {u"030", 30}, {u"120s", 120}, {u"600s", 600}, {u"600", 600}, {u"99", 99},
        {u"30", 30},
        {u"29", std::nullopt}, {u"25", std::nullopt}, {u"601", std::nullopt}, {u"1000", std::nullopt},
        {u"30S", std::nullopt}, {u"029", std::nullopt}, {u"3", std::nullopt}, {u"", std::nullopt},
        {u"120ss", std::nullopt}, {u"s", std::nullopt}, {u"4a", std::nullopt},
    };
    for (const Row& r : rows) {
        CAPTURE(std::string(r.text.begin(), r.text.end()));
        CHECK(CommitSeconds(0, r.text) == r.stored);
    }
    CHECK_FALSE(CommitSeconds(45, u"45s"));  // the value already stored
}

TEST_CASE("the boxes' texts")
{
    // Mix texts show the attenuation as -NdB for 1-60 and as 0dB for 0, and anything outside 0-60
    // gives an empty text. Seconds get an s with no range check, so 0 shows as 0s.
    CHECK(MixVolumeText(0) == "0dB");
    CHECK(MixVolumeText(12) == "-12dB");
    CHECK(MixVolumeText(60) == "-60dB");
    CHECK(MixVolumeText(61).empty());
    CHECK(MixVolumeText(127).empty());
    CHECK(MixVolumeText(-1).empty());
    CHECK(SecondsText(120) == "120s");
    CHECK(SecondsText(0) == "0s");
}

// The mix value is attenuation, so Down adds one and Up takes one off. A value beyond the range
// moves onto the nearer end only with the key that steps toward the range: Up from 127 gives 60
// and Down from 1023 gives 600, while Down from 90 and Up from 700 stay put. Keys other than Up
// and Down return the value unchanged.
TEST_CASE("steps stay in range: a value beyond it steps onto its nearest end")
{
    struct Row {
        const char* what;
        // A plain function pointer lets both step functions share one table.
        int (*step)(int, int);
        int from, key, to;
    };
    const Row rows[] = {
        {"mix: Down lowers the sound", StepMixVolume, 12, VKEY_DOWN, 13},
        {"mix: Up raises it", StepMixVolume, 12, VKEY_UP, 11},
        {"mix: Down at 60 stays", StepMixVolume, 60, VKEY_DOWN, 60},
        {"mix: Up at 0 stays", StepMixVolume, 0, VKEY_UP, 0},
        {"mix: Up from 127 (the block's seven bits) gives 60", StepMixVolume, 127, VKEY_UP, 60},
        {"mix: Up from 61 gives 60", StepMixVolume, 61, VKEY_UP, 60},
        {"mix: Down above 60 does nothing", StepMixVolume, 90, VKEY_DOWN, 90},
        {"mix: another key does nothing", StepMixVolume, 12, 0x25, 12},
        {"seconds: Up adds one", StepSeconds, 120, VKEY_UP, 121},
        {"seconds: Down takes one off", StepSeconds, 120, VKEY_DOWN, 119},
        {"seconds: Up at 600 stays", StepSeconds, 600, VKEY_UP, 600},
        {"seconds: Down at 30 stays", StepSeconds, 30, VKEY_DOWN, 30},
        {"seconds: Up from 0 (a short information reply) gives 30", StepSeconds, 0, VKEY_UP, 30},
        {"seconds: Up from 29 gives 30", StepSeconds, 29, VKEY_UP, 30},
        {"seconds: Down below 30 does nothing", StepSeconds, 0, VKEY_DOWN, 0},
        {"seconds: Down from 1023 gives 600", StepSeconds, 1023, VKEY_DOWN, 600},
        {"seconds: Up above 600 does nothing", StepSeconds, 700, VKEY_UP, 700},
    };
    for (const Row& r : rows) {
        CAPTURE(r.what);
        CHECK(r.step(r.from, r.key) == r.to);
    }
}

namespace {

// The close bitmaps' sizes as the skin renders them.
constexpr LayoutSize CLOSE_SIZES[5] = {{50, 32}, {64, 41}, {78, 50}, {87, 56}, {103, 66}};
// One DPI per band, paired by index with CLOSE_SIZES.
constexpr int DPIS[5] = {96, 120, 144, 168, 192};

LayoutRect At(const SetupLayout& l, int id)
{
    // REQUIRE stops the test when the control has no place, so the rect is never read through a
    // null pointer.
    const SetupPlace* p = l.Find(id);
    REQUIRE(p);
    return p->rect;
}

}  // namespace

// At 144 dpi the close button sits at the right edge, 552 + 78 = 630. The switch ends where the
// mix box ends, 403 + 24 = 307 + 120 = 427, and the seconds box ends at 400, just before the
// switch. The power-save label starts three row pitches of 43 below the mix label at 83.
TEST_CASE("layout at 144 dpi, every control where the table puts it")
{
    // A 16-output device with firmware 220905 gets the full rows, so nothing is hidden or
    // disabled.
    const SetupLayout l = SetupDialogLayout(144, DEVICE_16CH, 220905, CLOSE_SIZES[2]);
    CHECK(l.gate == SetupGate::Rows);
    CHECK(l.client == LayoutSize{630, 361});
    CHECK(At(l, IDC_SETUP_MIX_VOLUME) == LayoutRect{307, 80, 120, 24});
    CHECK(At(l, IDC_SETUP_SECONDS) == LayoutRect{307, 208, 93, 24});
    CHECK(At(l, IDC_SETUP_POWER_SWITCH) == LayoutRect{403, 208, 24, 24});
    CHECK(At(l, IDC_SETUP_FIRMWARE) == LayoutRect{31, 300, 169, 33});
    CHECK(At(l, IDC_SETUP_FACTORY_RESET) == LayoutRect{231, 300, 169, 33});
    CHECK(At(l, IDC_SETUP_ABOUT) == LayoutRect{431, 300, 169, 33});
    CHECK(At(l, IDC_SETUP_LANGUAGE) == LayoutRect{302, 122, 131, 32});
    CHECK(At(l, IDC_SETUP_AUTO_MUTE) == LayoutRect{302, 164, 131, 32});
    CHECK(At(l, IDC_SETUP_MIX_LABEL) == LayoutRect{15, 83, 276, 24});
    CHECK(At(l, IDC_SETUP_POWER_SAVE_LABEL) == LayoutRect{15, 83 + 3 * 43, 276, 44});
    CHECK(l.close == LayoutRect{552, 0, 78, 50});
    CHECK(l.titleFontHeight == 18);
    CHECK(l.labelFontHeight == 18);
    CHECK(l.comboFieldHeight == 30);
    CHECK(l.comboDropPng == 351);
    CHECK(l.hidden.empty());
    CHECK(l.disabled.empty());
}

TEST_CASE("layout at every band: inside the dialog, below the title strip, nothing overlapping")
{
    for (size_t b = 0; b < 5; ++b) {
        // Each band's end points too: S() follows the exact DPI.
        for (int dpi : {DPIS[b], DPIS[b] + (b == 4 ? 40 : 10)}) {
            CAPTURE(dpi);
            // A 12-output device with firmware 220905 must lay out all 12 places at every DPI
            // tried.
            const SetupLayout l = SetupDialogLayout(dpi, DEVICE_12CH, 220905, CLOSE_SIZES[b]);
            REQUIRE(l.places.size() == 12);
            CHECK(l.close.x + l.close.w == l.client.cx);
            const int switchId = IDC_SETUP_POWER_SWITCH;
            // The switch ends where the mix box ends, the seconds box before it.
            CHECK(At(l, switchId).x + At(l, switchId).w ==
                  At(l, IDC_SETUP_MIX_VOLUME).x + At(l, IDC_SETUP_MIX_VOLUME).w);
            CHECK(At(l, IDC_SETUP_SECONDS).x + At(l, IDC_SETUP_SECONDS).w < At(l, switchId).x);
            for (const SetupPlace& p : l.places) {
                CAPTURE(p.id);
                CHECK(p.rect.x >= 0);
                CHECK(p.rect.y >= DialogTitleHeight(dpi));  // the white strip holds only the title
                CHECK(p.rect.x + p.rect.w <= l.client.cx);
                CHECK(p.rect.y + p.rect.h <= l.client.cy);
            }
            // No two controls overlap.
            for (const SetupPlace& a : l.places)
                for (const SetupPlace& c : l.places) {
                    // Skipping a.id >= c.id tests each pair once and never tests a control against
                    // itself.
                    if (a.id >= c.id) continue;
                    // The comparisons are strict, so controls that only share an edge do not count
                    // as overlapping.
                    const bool overlap = a.rect.x < c.rect.x + c.rect.w && c.rect.x < a.rect.x + a.rect.w &&
                                         a.rect.y < c.rect.y + c.rect.h && c.rect.y < a.rect.y + a.rect.h;
                    CAPTURE(a.id);
                    CAPTURE(c.id);
                    CHECK_FALSE(overlap);
                }
        }
    }
}

// Firmware after 201208 offers the rows on both devices shown. At 201208 or older, 12 and 16
// outputs get the rows disabled, and 6, 8 and 10 outputs get them hidden. Every row is checked at
// all five bands.
TEST_CASE("the firmware gate: what the auto-mute and power-save rows offer")
{
    struct Row {
        const char* what;
        int firmwareDate, deviceType;
        SetupGate gate;
    };
    const Row rows[] = {
        {"after 201208, 6 outputs", 201209, DEVICE_6CH, SetupGate::Rows},
        {"after 201208, 16 outputs", 220905, DEVICE_16CH, SetupGate::Rows},
        {"201208, 12 outputs", 201208, DEVICE_12CH, SetupGate::RowsDisabled},
        {"older, 16 outputs", 190101, DEVICE_16CH, SetupGate::RowsDisabled},
        {"201208, 6 outputs", 201208, DEVICE_6CH, SetupGate::RowsHidden},
        {"201208, 8 outputs", 201208, DEVICE_8CH, SetupGate::RowsHidden},
        {"201208, 10 outputs", 201208, DEVICE_10CH, SetupGate::RowsHidden},
    };
    const std::vector<int> inputs = {IDC_SETUP_AUTO_MUTE, IDC_SETUP_POWER_SWITCH, IDC_SETUP_SECONDS};
    for (const Row& r : rows) {
        CAPTURE(r.what);
        for (int b = 0; b < 5; ++b) {
            const SetupLayout l = SetupDialogLayout(DPIS[b], r.deviceType, r.firmwareDate, CLOSE_SIZES[b]);
            CHECK(l.gate == r.gate);
            switch (r.gate) {
            case SetupGate::Rows:
                CHECK(l.places.size() == 12);
                CHECK(l.hidden.empty());
                CHECK(l.disabled.empty());
                break;
            case SetupGate::RowsDisabled:
                CHECK(l.places.size() == 12);
                CHECK(l.hidden.empty());
                // The disabled list must match in exactly this order.
                CHECK(l.disabled == inputs);
                break;
            case SetupGate::RowsHidden: {
                // Template places: nothing moved, the dialog still sized by band.
                CHECK(l.places.empty());
                // 630 at the 144-dpi band equals the full layout's width at that DPI.
                CHECK(l.client.cx == std::array<int, 5>{420, 490, 630, 700, 840}[static_cast<size_t>(b)]);
                std::vector<int> hidden = l.hidden;
                // Only the set of hidden ids matters here, so the list is sorted before the
                // comparison.
                std::sort(hidden.begin(), hidden.end());
                CHECK(hidden == std::vector<int>{IDC_SETUP_POWER_SWITCH, IDC_SETUP_AUTO_MUTE, IDC_SETUP_SECONDS,
                                                 IDC_SETUP_AUTO_MUTE_LABEL, IDC_SETUP_POWER_SAVE_LABEL});
                break;
            }
            }
        }
    }
    // The seconds box takes input only while power save is on, and only where the rows are offered.
    CHECK(SecondsBoxEnabled(SetupGate::Rows, {0, 1, 60}));
    CHECK_FALSE(SecondsBoxEnabled(SetupGate::Rows, {0, 0, 60}));
    CHECK_FALSE(SecondsBoxEnabled(SetupGate::RowsDisabled, {0, 1, 60}));
}

TEST_CASE("the switch and button faces")
{
    CHECK(PowerSwitchBitmap(3, true, true) == 954);
    CHECK(PowerSwitchBitmap(4, true, true) == 953);
    CHECK(PowerSwitchBitmap(0, true, false) == 945);  // disabled: the off face
    CHECK(PowerSwitchBitmap(2, false, true) == 947);
    CHECK(SetupButtonBitmap(true) == 915);
    CHECK(SetupButtonBitmap(false) == 916);
}

// The fields outside the three that get cleared are given nonzero values, so any extra clearing
// would show.
TEST_CASE("factory reset: overlay, link groups and bridges cleared, nothing else")
{
    Model m;
    m.overlayMask = 0x0A0F;
    // 0x3 << (c % 8) is nonzero for every channel, so every group must end at 0.
    for (int c = 0; c < CHANNEL_COUNT; ++c) m.linkGroups[c] = 0x3 << (c % 8);
    // Odd pairs start in mode 1 and must end at 0.
    for (int p = 0; p < PAIR_COUNT; ++p) m.bridgeMode[p] = p % 2;
    m.routing[3] = 0x123;
    m.highMixLevel = 12;
    m.subSetupMask = 0x5;
    m.delayGroups[1] = 0x6;
    ClearForFactoryReset(m);
    CHECK(m.overlayMask == 0);
    CHECK(std::all_of(std::begin(m.linkGroups), std::end(m.linkGroups), [](int g) { return g == 0; }));
    CHECK(std::all_of(std::begin(m.bridgeMode), std::end(m.bridgeMode), [](int g) { return g == 0; }));
    CHECK(m.routing[3] == 0x123);
    CHECK(m.highMixLevel == 12);
    CHECK(m.subSetupMask == 0x5);
    CHECK(m.delayGroups[1] == 0x6);
}

}  // namespace kestra
