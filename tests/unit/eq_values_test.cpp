/*
 * Checks how typed text becomes band gains, Q values and frequencies, how Q steps by arrow key and
 * wheel notch along a table, and how a value on the current channel spreads to the channels that
 * share it. Each case starts from the all-defaults reset, so the stored values are known: gain
 * 150, the default Q and its index, and the standard band frequencies. The apply calls report
 * whether the model changed, so text equal to the stored value counts as refused. Propagation is
 * checked by writing marker values on the current channel and then looking for them on every
 * channel.
 */
#include <doctest/doctest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eq/eq_values.h"
#include "eq/propagate.h"
#include "model/defaults.h"
#include "model/keys.h"

using namespace kestra;

namespace {

constexpr int BAND = 4;

struct EqFixture {
    Model m;
    EqFixture() { ResetAllParameters(m); }
};

}  // namespace

TEST_CASE_FIXTURE(EqFixture, "Typed band gains: taken, refused, or the stored value")
{
    struct Case {
        const char* text;
        int stored;
        int result;
        int raw;  // after
    };
    // Raw gain is 150 minus ten times the dB, cut to tenths: "12.34" gives 150 − 123 = 27, "1.25"
    // gives 150 − 12 = 138, and "0.09" gives 150. Empty text and a lone minus mean 0 dB. The
    // result is 1 only when the stored value changes, so "3" over a stored 120 returns 0. Leading
    // dots, signs, spaces and four integer digits such as 0001 are refused.
    const Case cases[] = {
        {"15", 150, 1, 0},        {"-15", 150, 1, 300},     {"15.00", 150, 1, 0},   {"-15.0", 150, 1, 300},
        {"12.34", 150, 1, 27},    {"-12.34", 150, 1, 273},  {"001", 150, 1, 140},   {"3", 150, 1, 120},
        {"-3", 150, 1, 180},      {"0.09", 100, 1, 150},    {"-0.09", 100, 1, 150}, {"1.25", 150, 1, 138},
        {"", 100, 1, 150},        {"-", 100, 1, 150},       {"", 150, 0, 150},      {"3", 120, 0, 120},
        {"15.1", 150, 0, 150},    {"16", 150, 0, 150},      {"1500", 150, 0, 150},  {"0001", 150, 0, 150},
        {".5", 150, 0, 150},      {"-.5", 150, 0, 150},     {"+5", 150, 0, 150},    {" 5", 150, 0, 150},
        {"5 ", 150, 0, 150},      {"5-", 150, 0, 150},      {"abc", 150, 0, 150},   {"-12.3dB", 150, 1, 273},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        m.eqGain[0][BAND] = c.stored;
        // Refused text leaves the value that was set just before, so raw must equal stored for
        // every 0 result.
        CHECK(ApplyGainText(m, BAND, c.text) == c.result);
        CHECK(m.eqGain[0][BAND] == c.raw);
    }
}

TEST_CASE_FIXTURE(EqFixture, "Typed Q values keep the typed Q and step on from the table")
{
    struct Case {
        const char* text;
        bool stored;
        double q;
        int index;
    };
    // Typed Q keeps three decimals ("1.2345" stores 1.234) and must lie from 0.1 to 10. "4.320"
    // equals the default Q, so nothing changes and the call returns false. The index is the table
    // position that later steps start from.
    const Case cases[] = {
        {"4.35", true, 4.35, 88}, {"1.2345", true, 1.234, 47}, {"001", true, 1.0, 42},   {"10", true, 10.0, 111},
        {"10.00", true, 10.0, 111}, {"0.1", true, 0.1, 0},     {"0001", false, 0, 0},    {"11", false, 0, 0},
        {"10.5", false, 0, 0},    {"0.09", false, 0, 0},       {"", false, 0, 0},        {".5", false, 0, 0},
        {"abc", false, 0, 0},     {"4.320", false, 0, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        // Reset before each case, so a refused text can be compared with the default Q and index.
        ResetAllParameters(m);
        CHECK(ApplyQText(m, BAND, c.text) == c.stored);
        if (c.stored) {
            CHECK(m.eqQ[0][BAND] == doctest::Approx(c.q).epsilon(1e-12));
            CHECK(m.eqQIndex[0][BAND] == c.index);
        } else {
            CHECK(m.eqQ[0][BAND] == DEFAULT_BAND_Q);
            CHECK(m.eqQIndex[0][BAND] == DEFAULT_BAND_Q_INDEX);
        }
    }

    // 4.35 lies between two steps: the next step up is 4.54, down 4.32.
    REQUIRE(ApplyQText(m, BAND, "4.35"));
    CHECK(StepBandQByKey(m, VKEY_UP, BAND) == 1);
    CHECK(m.eqQ[0][BAND] == 4.54);
    REQUIRE(ApplyQText(m, BAND, "4.35"));
    CHECK(StepBandQByWheel(m, -WHEEL_NOTCH, BAND));
    CHECK(m.eqQ[0][BAND] == 4.32);
}

TEST_CASE_FIXTURE(EqFixture, "Q steps stop at both ends of the table; only one notch steps")
{
    // Index 110 is one below the top: Up reaches 10.0 at 111, and further key or wheel steps up
    // fail and leave the index at 111.
    m.eqQIndex[0][BAND] = 110;
    CHECK(StepBandQByKey(m, VKEY_UP, BAND) == 1);
    CHECK(m.eqQ[0][BAND] == 10.0);
    CHECK(StepBandQByKey(m, VKEY_UP, BAND) == 0);
    CHECK(!StepBandQByWheel(m, WHEEL_NOTCH, BAND));
    CHECK(m.eqQIndex[0][BAND] == 111);

    // From index 1, one notch down reaches 0.10 at index 0, where a Down key then returns 0.
    m.eqQIndex[0][BAND] = 1;
    CHECK(StepBandQByWheel(m, -WHEEL_NOTCH, BAND));
    CHECK(m.eqQ[0][BAND] == 0.10);
    CHECK(StepBandQByKey(m, VKEY_DOWN, BAND) == 0);
    CHECK(m.eqQIndex[0][BAND] == 0);

    // Wheel deltas other than exactly one notch either way, bigger or smaller, must not step at
    // all.
    for (int delta : {240, 60, 30, -240}) {
        CAPTURE(delta);
        CHECK(!StepBandQByWheel(m, delta, BAND));
        CHECK(m.eqQIndex[0][BAND] == 0);
    }
    // A position from a block that lies off the table starts from the Q itself.
    m.eqQ[0][BAND] = 4.32;
    // Index 500 lies past the table's last index 111, so the step starts from the stored Q 4.32,
    // and Up lands on 4.42.
    m.eqQIndex[0][BAND] = 500;
    CHECK(StepBandQByKey(m, VKEY_UP, BAND) == 1);
    CHECK(m.eqQ[0][BAND] == 4.42);
}

TEST_CASE_FIXTURE(EqFixture, "Typed frequencies: digits only, 20 to 20000, any length refused safely")
{
    struct Case {
        std::string text;
        int result;
        int hz;
    };
    // Leading zeros of any length are accepted ("00020", or forty zeros then 50). Overlong digit
    // strings, or ones too big for an int, are refused without changing the value. "1000" returns
    // 0 because it equals the stored 1000.
    const Case cases[] = {
        {"20", 1, 20},       {"20000", 1, 20000}, {"00020", 1, 20},     {"0500", 1, 500},     {"19", 0, 1000},
        {"20001", 0, 1000},  {"", 0, 1000},       {"-20", 0, 1000},     {"1k", 0, 1000},      {"100.5", 0, 1000},
        {" 50", 0, 1000},    {"1000", 0, 1000},   {std::string(20, '9'), 0, 1000},            {"2147483648", 0, 1000},
        {std::string(40, '0') + "50", 1, 50},     {std::string(4096, '7'), 0, 1000},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text.substr(0, 24));
        m.eqFreq[0][BAND] = 1000;
        CHECK(ApplyFrequencyText(m, c.text, BAND, FREQ_KIND_BAND) == c.result);
        CHECK(m.eqFreq[0][BAND] == c.hz);
    }

    // Group 3 links CH1 and CH3. High- and low-pass frequencies typed for CH1 reach CH3, while CH2
    // keeps the default 20 Hz, and "0150" then changes nothing.
    m.linkGroups[3] = 0b101;  // CH1 and CH3
    CHECK(ApplyFrequencyText(m, "150", 0, FREQ_KIND_HIGH_PASS) == 1);
    CHECK(ApplyFrequencyText(m, "900", 0, FREQ_KIND_LOW_PASS) == 1);
    CHECK(m.hpfFreq[0] == 150);
    CHECK(m.hpfFreq[2] == 150);
    CHECK(m.lpfFreq[2] == 900);
    CHECK(m.hpfFreq[1] == 20);
    CHECK(ApplyFrequencyText(m, "0150", 0, FREQ_KIND_HIGH_PASS) == 0);
}

TEST_CASE_FIXTURE(EqFixture, "A change reaches the group before the pair, through the lowest group")
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> groups;  // index, mask
        std::vector<int> bridgedPairs;
        int current;
        std::vector<int> reached;  // channels that take the value, current included
    };
    // In the first case the group {CH1, CH3} is used and the bridged CH2 is not reached. With CH1
    // in groups 2 and 5, the value follows group 2. A one-member group still takes the place of
    // the bridge.
    const Case cases[] = {
        {"group before pair", {{0, 0b101}}, {0}, 0, {0, 2}},
        {"lowest group", {{5, 0b1001}, {2, 0b0011}}, {}, 0, {0, 1}},
        {"group of one with a bridged pair", {{1, 0b1}}, {0}, 0, {0}},
        {"member, not leader", {{0, 0b110000}}, {}, 5, {4, 5}},
        {"CH16 to CH15", {}, {7}, 15, {14, 15}},
        {"CH15 to CH16", {}, {7}, 14, {14, 15}},
        {"alone", {}, {}, 3, {3}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        // Cleared and reset so that groups and bridges from the previous case do not remain.
        m = Model{};
        ResetAllParameters(m);
        for (auto [g, mask] : c.groups) m.linkGroups[g] = mask;
        for (int p : c.bridgedPairs) m.bridgeMode[p] = BRIDGE_BASIS_FIRST;
        const int cur = m.currentChannel = c.current;
        m.eqFreq[cur][BAND] = 777;
        m.eqGain[cur][BAND] = 33;
        m.eqQ[cur][BAND] = 2.5;
        m.eqQIndex[cur][BAND] = 67;
        m.hpfFreq[cur] = 55;
        m.lpfFreq[cur] = 5555;
        // All five propagations run after the marker values are written on the current channel.
        PropagateBandFreq(m, BAND);
        PropagateBandGain(m, BAND);
        PropagateBandQ(m, BAND);
        PropagateHighPassFreq(m);
        PropagateLowPassFreq(m);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            CAPTURE(ch);
            const bool reached = std::find(c.reached.begin(), c.reached.end(), ch) != c.reached.end();
            CHECK((m.eqFreq[ch][BAND] == 777) == reached);
            CHECK((m.eqGain[ch][BAND] == 33) == reached);
            CHECK((m.eqQ[ch][BAND] == 2.5) == reached);
            CHECK((m.hpfFreq[ch] == 55) == reached);
            CHECK((m.lpfFreq[ch] == 5555) == reached);
            // Only the value travels: the targets keep their step positions.
            if (ch != cur) CHECK(m.eqQIndex[ch][BAND] == DEFAULT_BAND_Q_INDEX);
            CHECK(m.eqFreq[ch][BAND + 1] == ISO_BAND_FREQS[BAND + 1]);
        }
    }
}
