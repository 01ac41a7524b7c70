/*
 * Checks the two reset routines against a model whose fields have all been moved off their
 * defaults. ResetAllParameters must restore the channel, filter and EQ settings and their graph
 * copies. It must leave routing, mixing, grouping, units and device identity alone.
 * ClearGroupSettings must clear only the EqUser3 group fields. Each test builds its own model from
 * EditedModel, so no state carries from one test to the next.
 */
#include <doctest/doctest.h>

#include <cstring>
#include <memory>

#include "model/defaults.h"

using namespace kestra;

namespace {

// A model with every field away from its default, as after a session of edits.
std::unique_ptr<Model> EditedModel()
{
    auto m = std::make_unique<Model>();
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        m->channelGain[c] = m->mutedGain[c] = 77;
        // The reset writes the delay through the holder, so the holder keeps this edited 100 + c
        // as its previous value, as the first test checks.
        m->delay[c].SetValue(100 + c);
        for (int b = 0; b < BAND_COUNT; ++b) {
            m->eqFreq[c][b] = m->graphEqFreq[c][b] = 999;
            m->eqGain[c][b] = m->graphEqGain[c][b] = m->eqGainBackup[c][b] = 3;
            m->eqQ[c][b] = m->graphEqQ[c][b] = 1.0;
            m->eqQIndex[c][b] = 42;
            // The modulo keeps the input index below INPUT_COUNT whatever BAND_COUNT is.
            m->mixLevel[c][b % INPUT_COUNT] = 9;
        }
        m->hpfFreq[c] = m->graphHpfFreq[c] = m->lpfFreq[c] = m->graphLpfFreq[c] = 500;
        m->hpfType[c] = m->lpfType[c] = 1;
        m->hpfSlope[c] = m->lpfSlope[c] = 3;
        m->routing[c] = 0x55;
        m->linkGroups[c] = 0x3;
        m->delayGroups[c] = 0xC;
    }
    m->muteMask = m->phaseMask = 0x1FFFF;
    m->masterVolume = 60;
    m->savedMasterVolume = 20;
    m->currentChannel = 9;
    // Only bridge 2 is changed, but the later memcmp compares the whole array, so the untouched
    // entries must also come through the reset as they were.
    m->bridgeMode[2] = BRIDGE_BASIS_FIRST;
    m->subSetupMask = 0x0F;
    m->currentDelayGroup = 4;
    m->eqUser3Reserved = 0x1234;
    m->overlayMask = 0x8001;
    m->highMixOn = 1;
    m->highMixLevel = 33;
    m->inputSource = 5;
    m->delayUnit = DELAY_UNIT_INCH;
    m->delayCalcUnit = 1;
    m->deviceType = DEVICE_12CH;
    m->firmwareDate = 190101;
    m->maxDelay = 850;
    m->eqUser3Valid = 1;
    return m;
}

}  // namespace

// Expected defaults: filters open from 20 to 20000 with Butterworth type and slope off, and each
// band at its ISO frequency, gain 150 and Q 4.32 at table index 87.
TEST_CASE("Start-up defaults reset the sound settings and their graph shadows")
{
    auto m = EditedModel();
    ResetAllParameters(*m);
    CHECK(m->currentChannel == 0);
    CHECK(m->muteMask == 0);
    CHECK(m->phaseMask == 0);
    CHECK(m->masterVolume == 0);
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        CAPTURE(c);
        CHECK(m->channelGain[c] == 0);
        CHECK(m->mutedGain[c] == 0);
        CHECK(m->delay[c].GetValue() == 0);
        // The previous value is still the edited 100 + c, so the reset goes through the holder's
        // setter.
        CHECK(m->delay[c].GetPrevValue() == 100 + c);
        CHECK(m->hpfFreq[c] == 20);
        CHECK(m->lpfFreq[c] == 20000);
        CHECK(m->graphHpfFreq[c] == 20);
        CHECK(m->graphLpfFreq[c] == 20000);
        CHECK(m->hpfType[c] == FILTER_BUTTERWORTH);
        CHECK(m->lpfType[c] == FILTER_BUTTERWORTH);
        CHECK(m->hpfSlope[c] == SLOPE_OFF);
        CHECK(m->lpfSlope[c] == SLOPE_OFF);
        for (int b = 0; b < BAND_COUNT; ++b) {
            CHECK(m->eqFreq[c][b] == ISO_BAND_FREQS[b]);
            CHECK(m->graphEqFreq[c][b] == ISO_BAND_FREQS[b]);
            CHECK(m->eqGain[c][b] == 150);
            CHECK(m->graphEqGain[c][b] == 150);
            CHECK(m->eqGainBackup[c][b] == 150);
            CHECK(m->eqQ[c][b] == 4.32);
            CHECK(m->graphEqQ[c][b] == 4.32);
            CHECK(m->eqQIndex[c][b] == 87);
        }
    }
}

TEST_CASE("Start-up defaults keep routing, mixing, links, groups, units and identity")
{
    auto m = EditedModel();
    ResetAllParameters(*m);
    // A second EditedModel is the reference; it is built the same way each time, so it equals the
    // first model as it was before the reset.
    const auto before = EditedModel();
    // memcmp compares each whole array byte for byte, so a single changed cell fails the check.
    CHECK(std::memcmp(m->routing, before->routing, sizeof m->routing) == 0);
    CHECK(std::memcmp(m->mixLevel, before->mixLevel, sizeof m->mixLevel) == 0);
    CHECK(std::memcmp(m->linkGroups, before->linkGroups, sizeof m->linkGroups) == 0);
    CHECK(std::memcmp(m->delayGroups, before->delayGroups, sizeof m->delayGroups) == 0);
    CHECK(std::memcmp(m->bridgeMode, before->bridgeMode, sizeof m->bridgeMode) == 0);
    CHECK(m->savedMasterVolume == 20);
    CHECK(m->subSetupMask == 0x0F);
    CHECK(m->currentDelayGroup == 4);
    CHECK(m->eqUser3Reserved == 0x1234);
    CHECK(m->overlayMask == 0x8001);
    CHECK(m->highMixOn == 1);
    CHECK(m->highMixLevel == 33);
    CHECK(m->inputSource == 5);
    CHECK(m->delayUnit == DELAY_UNIT_INCH);
    CHECK(m->delayCalcUnit == 1);
    CHECK(m->deviceType == DEVICE_12CH);
    CHECK(m->firmwareDate == 190101);
    CHECK(m->maxDelay == 850);
    CHECK(m->eqUser3Valid == 1);
}

TEST_CASE("Clearing the group settings forgets EqUser3 and nothing else")
{
    auto m = EditedModel();
    ClearGroupSettings(*m);
    CHECK(m->eqUser3Valid == 0);
    CHECK(m->eqUser3Reserved == 0);
    CHECK(m->subSetupMask == 0);
    for (uint16_t g : m->delayGroups) CHECK(g == 0);
    // The selected delay group stays 4 even though every delay group is now empty.
    CHECK(m->currentDelayGroup == 4);
    CHECK(m->linkGroups[0] == 0x3);
    CHECK(m->overlayMask == 0x8001);
}
