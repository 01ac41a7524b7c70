/*
 * Tests the rules for typed and stepped levels of channels, mixes and the master, the table from
 * input masks to mix slots, and the delay groups and bridged delay partners. Each fixture case
 * starts from a Model reset by ResetAllParameters and sets only the fields that case needs. It
 * then calls the function under test and checks both its return value and what it wrote into the
 * model. Table-driven cases use CAPTURE, so a failing row reports its own text or mask.
 */
#include <doctest/doctest.h>

#include <optional>
#include <string>
#include <vector>

#include "channels/delay_groups.h"
#include "channels/delays.h"
#include "channels/levels.h"
#include "model/defaults.h"
#include "model/keys.h"
#include "routing/mix_slot.h"

using namespace kestra;

namespace {

// Each TEST_CASE_FIXTURE builds its own fixture, so one case's writes to the model never reach the
// next.
struct StripFixture {
    Model m;
    StripFixture() { ResetAllParameters(m); }
};

// Passed as the mix selector, this sends channel c's level to mixLevel[c][8] instead of
// channelGain[c], as the mix-level tests check.
constexpr int AUX1 = 0x40;

}  // namespace

TEST_CASE_FIXTURE(StripFixture, "Typed channel levels")
{
    // One typed text, the gain stored before parsing, the expected return (1 accepted, 0 refused)
    // and the gain expected afterwards.
    struct Case {
        const char* text;
        int stored;
        int result;
        int level;
    };
    // Gains are tenths of a dB below zero: "-12.5" stores 125, and "-60" or "OFF" in any case
    // stores 600. Extra decimals are cut, not rounded, so "-12.55" gives 125 and "-0.05" gives 0.
    // Texts below -60, positive values, "-.5", "-0005", "0000" and "0.0dB" are refused. Empty, "-"
    // and "0" give 0. Re-entering the stored value is refused too, as with "OFF" over 600.
    const Case cases[] = {
        {"OFF", 0, 1, 600},     {"off", 0, 1, 600},     {"oFf", 0, 1, 600},      {"OFF", 600, 0, 600},
        {"-12.5", 0, 1, 125},   {"-12.55", 0, 1, 125},  {"-12.5dB", 0, 1, 125},  {"-5.55", 0, 1, 55},
        {"-60", 0, 1, 600},     {"-005", 0, 1, 50},     {"-5.", 0, 1, 50},       {"-0.05", 10, 1, 0},
        {"", 10, 1, 0},         {"-", 10, 1, 0},        {"0", 10, 1, 0},         {"0.0", 10, 1, 0},
        {"0.000", 10, 1, 0},    {"-12.5", 125, 0, 125}, {"-60.1", 0, 0, 0},      {"-61", 0, 0, 0},
        {"-100", 0, 0, 0},      {"-0005", 0, 0, 0},     {"-.5", 0, 0, 0},        {"-123.", 0, 0, 0},
        {"0000", 10, 0, 10},    {"5", 0, 0, 0},         {"0.5", 0, 0, 0},        {".5", 0, 0, 0},
        {"0.0dB", 10, 0, 10},   {"OF", 0, 0, 0},        {"OFFx", 0, 0, 0},       {"-1x", 0, 0, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        // The stored gain is seeded first because whether a text counts as a change depends on it.
        m.channelGain[3] = c.stored;
        // Channel 3 with mix selector 0 writes channelGain[3] directly.
        CHECK(ParseLevelText(m, c.text, 3, 0) == c.result);
        CHECK(m.channelGain[3] == c.level);
    }
}

TEST_CASE_FIXTURE(StripFixture, "Typed mix levels: whole dB, three characters at most")
{
    struct Case {
        const char* text;
        int result;
        int level;
    };
    // Mix levels are whole dB in three characters at most: "-5d" fits and gives 5, while "-5dB"
    // and "-12dB" are too long. "OFF" stores 60 but "-60" is refused. "-7" is refused only because
    // it equals the seeded 7.
    const Case cases[] = {
        {"OFF", 1, 60}, {"-59", 1, 59}, {"-5", 1, 5},   {"0dB", 1, 0}, {"-5d", 1, 5}, {"-7", 0, 7},
        {"-60", 0, 7},  {"-5dB", 0, 7}, {"-12dB", 0, 7}, {"-x", 0, 7}, {"5", 0, 7},  {"00", 0, 7},
        {"", 0, 7},     {"0dBm", 0, 7},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        m.mixLevel[4][8] = 7;  // AUX1 of CH5
        CHECK(ParseLevelText(m, c.text, 4, AUX1) == c.result);
        CHECK(m.mixLevel[4][8] == c.level);
        // A mix entry must leave the channel's own gain untouched.
        CHECK(m.channelGain[4] == 0);
    }
}

TEST_CASE("Mix slots of the input masks")
{
    struct Case {
        uint32_t mask;
        int slot;
    };
    // Slots do not follow bit order, for example 0x1000 maps to 6 and 0x40 to 8. The zero mask,
    // the two-bit mask 0x3, and 0x4000, 0x8000, 0x100000 and 0x80000000 all map to slot 0, the
    // same as bit 0.
    const Case cases[] = {{0x1, 0},       {0x20, 5},       {0x40, 8},  {0x80, 9},  {0x100, 12}, {0x800, 15},
                          {0x1000, 6},    {0x2000, 7},     {0x10000, 16}, {0x80000, 19}, {0, 0},  {0x3, 0},
                          {0x4000, 0},    {0x8000, 0},     {0x100000, 0}, {0x80000000u, 0}};
    for (const Case& c : cases) {
        CAPTURE(c.mask);
        CHECK(MixSlotFromInputMask(c.mask) == c.slot);
    }
}

TEST_CASE("The master box's Enter takes its text whole; leaving it cuts at the first d")
{
    struct Case {
        const char* text;
        std::optional<int> enter;
        std::optional<int> leave;
    };
    // On Enter (false) the whole text must be a short level, so "-5d" and "0dB" are refused. On
    // leaving (true) a trailing d or dB is accepted, giving 5 and 0, yet "-12dB" stays refused in
    // both modes. "off" and "OFF" give 60, and "-60", positive values, "00", "-" and "" give
    // nothing.
    const Case cases[] = {
        {"-5d", std::nullopt, 5}, {"0dB", std::nullopt, 0}, {"off", 60, 60}, {"OFF", 60, 60},
        {"-12", 12, 12},          {"-5", 5, 5},             {"-59", 59, 59}, {"0", 0, 0},
        {"-60", std::nullopt, std::nullopt}, {"-12dB", std::nullopt, std::nullopt}, {"5", std::nullopt, std::nullopt},
        {"12", std::nullopt, std::nullopt},  {"-", std::nullopt, std::nullopt},     {"", std::nullopt, std::nullopt},
        {"00", std::nullopt, std::nullopt},  {"-a", std::nullopt, std::nullopt},    {"OF", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(ParseShortLevel(c.text, false) == c.enter);
        CHECK(ParseShortLevel(c.text, true) == c.leave);
    }
}

TEST_CASE_FIXTURE(StripFixture, "The master box left with a text: slider and mute follow a stored value only")
{
    // The stored value starts at 20 so that "off" counts as a change.
    m.masterVolume = 20;
    MasterView v = CommitMasterVolumeText(m, "off");
    CHECK(m.masterVolume == 60);
    CHECK(v.position == 60);
    CHECK(v.mute == MuteChange::Muted);
    CHECK(v.text == "OFF");
    CHECK((m.muteMask & MUTE_BIT_MASTER) != 0);

    v = CommitMasterVolumeText(m, "OFF");  // unchanged
    // An empty position tells the caller to leave the slider alone, because nothing stored
    // changed.
    CHECK(!v.position);
    CHECK(v.mute == MuteChange::None);

    // The returned text is rewritten in the "-NdB" form of the stored value.
    v = CommitMasterVolumeText(m, "-5");
    CHECK(v.position == 5);
    CHECK(v.mute == MuteChange::Unmuted);
    CHECK(v.text == "-5dB");
    CHECK((m.muteMask & MUTE_BIT_MASTER) == 0);

    v = CommitMasterVolumeText(m, "-5dB");  // its own text, refused
    CHECK(!v.position);
    // A refused text still returns the current box text, so the box can be refilled.
    CHECK(v.text == "-5dB");
    CHECK(m.masterVolume == 5);
}

TEST_CASE_FIXTURE(StripFixture, "Level steps stop at their bounds and reach a bridged partner")
{
    // Gain steps stop at both ends: down at 600 and up at 0 each return 0 and change nothing.
    m.channelGain[6] = 600;
    CHECK(StepLevel(m, VKEY_DOWN, 6, 0) == 0);
    m.channelGain[6] = 0;
    CHECK(StepLevel(m, VKEY_UP, 6, 0) == 0);
    // Bridge pair 3 covers channels 6 and 7, so channel 6's step is mirrored to 7.
    m.bridgeMode[3] = BRIDGE_BASIS_FIRST;
    // VKEY_DOWN raises the stored number, adding attenuation, so from 0 it gives 1.
    CHECK(StepLevel(m, VKEY_DOWN, 6, 0) == 1);
    CHECK(m.channelGain[6] == 1);
    CHECK(m.channelGain[7] == 1);

    // Mix levels stop at 60 going down and at 0 going up; an up step from 60 gives 59.
    m.mixLevel[2][8] = 60;
    CHECK(StepLevel(m, VKEY_DOWN, 2, AUX1) == 0);
    CHECK(StepLevel(m, VKEY_UP, 2, AUX1) == 1);
    CHECK(m.mixLevel[2][8] == 59);
    CHECK(m.mixLevel[3][8] == 0);  // mix levels copy to nobody
    m.mixLevel[2][8] = 0;
    CHECK(StepLevel(m, VKEY_UP, 2, AUX1) == 0);
}

TEST_CASE_FIXTURE(StripFixture, "After a level change: partner first, then the channel, then the Sub Setup gang")
{
    m.bridgeMode[0] = BRIDGE_BASIS_FIRST;
    // Channels 1, 4 and 9 form the gang. Channel 9 starts at 600 and muted, so the copied -12.5
    // must also unmute it.
    m.subSetupMask = (1 << 1) | (1 << 4) | (1 << 9);
    m.channelGain[9] = 600;
    m.muteMask |= ChannelMuteBit(9);
    REQUIRE(ParseLevelText(m, "-12.5", 1, 0) == 1);

    // Views come in the order partner 0, then channel 1, then the other gang members 4 and 9 in
    // channel order. The members also take the new gain 125.
    std::vector<LevelView> views = LevelStepViews(m, 1);
    REQUIRE(views.size() == 4);
    CHECK(views[0].channel == 0);
    CHECK(views[0].text == "-12.5dB");
    CHECK(views[1].channel == 1);
    CHECK(views[1].position == 125);
    CHECK(views[2].channel == 4);
    CHECK(views[3].channel == 9);
    CHECK(views[3].mute == MuteChange::Unmuted);
    CHECK(m.channelGain[4] == 125);
    CHECK(m.channelGain[9] == 125);
    CHECK((m.muteMask & ChannelMuteBit(9)) == 0);

    // "OFF" mutes the channel and its gang.
    REQUIRE(ParseLevelText(m, "OFF", 4, 0) == 1);
    views = LevelStepViews(m, 4);
    CHECK(views.front().mute == MuteChange::Muted);
    CHECK((m.muteMask & ChannelMuteBit(4)) != 0);
    CHECK((m.muteMask & ChannelMuteBit(1)) != 0);
    CHECK(m.channelGain[0] == 125);  // a member's partner is not ganged

    // Older firmware gangs nothing.
    m.firmwareDate = 201006;
    REQUIRE(ParseLevelText(m, "-1", 4, 0) == 1);
    views = LevelStepViews(m, 4);
    // Only the channel's own view remains, and member 1 keeps the 600 it got from the earlier OFF.
    CHECK(views.size() == 1);
    CHECK(m.channelGain[1] == 600);
}

TEST_CASE_FIXTURE(StripFixture, "Mute state follows the level")
{
    // The mute bit is derived from the gain alone: 600 sets it, anything lower clears it, and a
    // repeat call with no change reports None.
    m.channelGain[8] = 600;
    CHECK(SyncMuteButton(m, 8) == MuteChange::Muted);
    CHECK(m.muteMask == ChannelMuteBit(8));
    CHECK(SyncMuteButton(m, 8) == MuteChange::None);
    m.channelGain[8] = 599;
    CHECK(SyncMuteButton(m, 8) == MuteChange::Unmuted);
    CHECK(m.muteMask == 0);
    CHECK(SyncMuteButton(m, 8) == MuteChange::None);
}

TEST_CASE_FIXTURE(StripFixture, "A delay group moves together, held within the largest step")
{
    // Channel 3 starts at 590 and channel 5 at 10, so the moves below reach both bounds.
    m.delayGroups[2] = (1 << 0) | (1 << 3) | (1 << 5);
    m.delayGroups[4] = (1 << 3);  // a later group never counts
    m.delay[3].SetValue(590);
    m.delay[5].SetValue(10);
    CHECK(FindDelayGroup(m, 3) == 2);
    CHECK(FindDelayGroup(m, 1) == NO_DELAY_GROUP);

    // Only the other members are returned and moved, and each one is clamped on its own: 590+20
    // stops at 599 while 10+20 gives 30. Channel 0, the mover, stays at 0.
    CHECK(MoveDelayGroup(m, 0, 20) == std::vector<int>{3, 5});
    CHECK(m.delay[3].GetValue() == 599);
    CHECK(m.delay[5].GetValue() == 30);
    CHECK(m.delay[0].GetValue() == 0);
    MoveDelayGroup(m, 0, -20);
    CHECK(m.delay[3].GetValue() == 579);
    CHECK(m.delay[5].GetValue() == 10);
    // 10-50 stops at 0.
    MoveDelayGroup(m, 0, -50);
    CHECK(m.delay[5].GetValue() == 0);

    // A larger maxDelay raises the upper clamp: 840+100 stops at 849.
    m.maxDelay = 850;
    m.delay[3].SetValue(840);
    MoveDelayGroup(m, 5, 100);
    CHECK(m.delay[3].GetValue() == 849);
    // Channel 1 is in no group, so the move returns an empty list.
    CHECK(MoveDelayGroup(m, 1, 5).empty());
}

TEST_CASE_FIXTURE(StripFixture, "A reported delay change moves the group on newer firmware, then the focused partner")
{
    m.delayGroups[0] = (1 << 0) | (1 << 2);
    m.bridgeMode[0] = BRIDGE_BASIS_FIRST;
    // DelayChanged works from the difference between the current and previous values, so the value
    // is set twice.
    m.delay[0].SetValue(100);
    m.delay[0].SetValue(101);  // a step of one
    m.delay[2].SetValue(50);

    // Group member 2 takes the step of one first (50 to 51), then bridged partner 1 copies the
    // full value 101. Channel 3 is in neither.
    CHECK(DelayChanged(m, 0) == std::vector<int>{2, 1});
    CHECK(m.delay[2].GetValue() == 51);
    CHECK(m.delay[1].GetValue() == 101);
    CHECK(m.delay[3].GetValue() == 0);

    // On the older firmware date the group is skipped and only the partner copies 110.
    m.firmwareDate = 201006;
    m.delay[0].SetValue(110);
    CHECK(DelayChanged(m, 0) == std::vector<int>{1});
    CHECK(m.delay[2].GetValue() == 51);
    CHECK(m.delay[1].GetValue() == 110);

    // No focused box: nothing moves, no partner is copied.
    m.delay[0].SetValue(5);
    CHECK(DelayChanged(m, -1).empty());
    CHECK(m.delay[1].GetValue() == 110);
}

TEST_CASE_FIXTURE(StripFixture, "A delay box left with a text: refused texts come back, the partner follows")
{
    // Pair 1 bridges channels 2 and 3, and delay group 0 holds channels 2 and 5.
    m.bridgeMode[1] = BRIDGE_BASIS_FIRST;
    m.delayGroups[0] = (1 << 2) | (1 << 5);
    // The text "1" stores 48 and comes back as "1.000"; the partner takes 48 at once.
    DelayCommit r = CommitDelayText(m, 2, "1");
    CHECK(r.text == "1.000");
    CHECK(m.delay[2].GetValue() == 48);
    CHECK(r.partner == 3);
    CHECK(m.delay[3].GetValue() == 48);
    CHECK(m.delay[5].GetValue() == 0);  // groups follow Enter only

    // A negative text is refused: the box gets the current value's text back and no partner is
    // reported.
    r = CommitDelayText(m, 2, "-1");
    CHECK(r.text == "1.000");
    CHECK(!r.partner);
    r = CommitDelayText(m, 2, "1.0");
    CHECK(!r.partner);  // the partner already holds it
}
