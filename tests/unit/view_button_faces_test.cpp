// What the owner-drawn buttons of the main window show for a model: bitmap,
// caption, colour, font height and alignment.
#include <doctest/doctest.h>

#include <cstddef>

#include "channels/delay_groups.h"
#include "model/defaults.h"
#include "model/model.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/button_faces.h"

using namespace kestra;

namespace {

// Every parameter is at its reset value, so each test sets only the fields it varies.
Model Flat()
{
    Model m;
    ResetAllParameters(m);
    return m;
}

// Ends the test case at once when the id has no face. The checks that follow therefore never read
// an empty optional.
ButtonFace FaceOf(int id, const Model& m, ButtonState s = {})
{
    const auto face = DecideButtonFace(id, m, s);
    REQUIRE(face.has_value());
    return *face;
}

// Turns a channel index into its button's control id. The index has to lie within
// CHANNEL_BUTTON_IDS.
constexpr int CH_BUTTON(int c) { return res::CHANNEL_BUTTON_IDS[static_cast<std::size_t>(c)]; }

}  // namespace

// Selected buttons are expected to draw 692 and the rest 697. Only the current channel's caption
// is near white; a selected partner or group member stays grey.
TEST_CASE("Channel buttons: selected bitmap for the current channel, its bridged partner and its link group; only the current caption white")
{
    struct Case {
        const char* what;
        int current;
        int bridgePair;   // -1 none
        int linkGroup;    // mask of group 0, 0 none
        int channel;
        bool selected;
        uint32_t colour;
    };
    // Current channel 2 with pair 1 bridged selects channel 3, but pair 0 does not. Mask 0b1001
    // holds channels 0 and 3, so channel 3 is selected only while channel 0 is current.
    const Case cases[] = {
        {"the current channel", 2, -1, 0, 2, true, COLOUR_NEAR_WHITE},
        {"another channel", 2, -1, 0, 3, false, COLOUR_GREY},
        {"bridged partner of the current", 2, 1, 0, 3, true, COLOUR_GREY},
        {"partner of an unbridged pair", 2, 0, 0, 3, false, COLOUR_GREY},
        {"link-group member of the current", 0, -1, 0b1001, 3, true, COLOUR_GREY},
        {"link group without the current", 1, -1, 0b1001, 3, false, COLOUR_GREY},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        Model m = Flat();
        m.deviceType = DEVICE_8CH;
        m.currentChannel = c.current;
        // At most one pair is bridged per case. -1 leaves every pair at its reset value.
        if (c.bridgePair >= 0) m.bridgeMode[c.bridgePair] = BRIDGE_BASIS_FIRST;
        m.linkGroups[0] = c.linkGroup;
        const ButtonFace f = FaceOf(CH_BUTTON(c.channel), m);
        CHECK(f.bitmap == (c.selected ? 692 : 697));
        CHECK(f.colour == c.colour);
        CHECK(f.captionChannel == c.channel);
        // Every channel button is expected to keep its caption on the left when the button is
        // wider than its text.
        CHECK(f.leftWhenWider);
    }
}

TEST_CASE("Channel buttons: with a channel in two link groups only the lowest group holding the current channel shows selected")
{
    struct Case {
        const char* what;
        int current;
        int group2, group5;  // masks of entries 2 and 5; every other entry 0
        unsigned selected;   // channels drawn selected
    };
    // First case: group 2 holds bits 2, 3, 4 and 6, and group 5 holds bits 2, 5 and 6. Channel 2
    // is in both, and the expected set equals group 2's mask, so channel 5 stays unselected. With
    // channel 0 in no group, only bit 0 is set.
    const Case cases[] = {
        {"current in both: the lower group's members only", 2, 0b0000'0101'1100, 0b0000'0110'0100,
         0b0000'0101'1100},
        {"current only in the higher group", 5, 0b0000'0000'1100, 0b1000'0010'0100, 0b1000'0010'0100},
        {"shared member current: the lower group", 6, 0b0100'0100, 0b1110'0000, 0b0100'0100},
        {"a member of the higher group is current", 7, 0b0100'0100, 0b1110'0000, 0b1110'0000},
        {"current in no group: itself only", 0, 0b0100'0100, 0b1110'0000, 0b0000'0001},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        Model m = Flat();
        m.deviceType = DEVICE_16CH;
        m.currentChannel = c.current;
        m.linkGroups[2] = c.group2;
        m.linkGroups[5] = c.group5;
        // Each channel whose button draws 861, the selected bitmap expected here, sets its bit.
        // One comparison then checks all sixteen buttons.
        unsigned shown = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (FaceOf(CH_BUTTON(ch), m).bitmap == 861) shown |= 1u << ch;
        CHECK(shown == c.selected);
    }
}

// Channels 0 and 1 are in the Sub Setup mask. At 201007 both draw red, the current channel
// included, and channel 2 stays grey. At 201006 the mask is ignored: channel 0 falls back to near
// white as the current channel and channel 1 to grey.
TEST_CASE("Channel buttons: a Sub Setup member is red, current or not, only with firmware after 201006")
{
    Model m = Flat();
    m.subSetupMask = 0b11;
    m.currentChannel = 0;
    m.firmwareDate = 201007;
    CHECK(FaceOf(CH_BUTTON(0), m).colour == COLOUR_RED);
    CHECK(FaceOf(CH_BUTTON(1), m).colour == COLOUR_RED);
    CHECK(FaceOf(CH_BUTTON(2), m).colour == COLOUR_GREY);
    m.firmwareDate = 201006;
    CHECK(FaceOf(CH_BUTTON(0), m).colour == COLOUR_NEAR_WHITE);
    CHECK(FaceOf(CH_BUTTON(1), m).colour == COLOUR_GREY);
}

// The font column matches ScaleByDpi(16): 28 at 168, 20 at 120, 32 at 192 and 24 at 144. At 100
// dpi, 16 × 100 / 96 is 16.7, which truncates to 16.
TEST_CASE("Channel buttons: bitmaps by device type and band, captions at ScaleByDpi(16)")
{
    struct Case {
        int type, dpi;
        int selected, normal, font;
    };
    const Case cases[] = {
        {DEVICE_6CH, 168, 734, 821, 28},  // not 816
        {DEVICE_6CH, 96, 813, 818, 16},   {DEVICE_12CH, 120, 503, 507, 20},
        {DEVICE_10CH, 192, 573, 575, 32}, {DEVICE_16CH, 144, 863, 868, 24},
        {7, 100, 261, 263, 16},  // an unknown type draws as 12 outputs
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.dpi);
        Model m = Flat();
        m.deviceType = c.type;
        // The designated initialiser leaves every other ButtonState field at its default.
        const ButtonState s{.dpi = c.dpi};
        CHECK(FaceOf(CH_BUTTON(0), m, s).bitmap == c.selected);
        CHECK(FaceOf(CH_BUTTON(1), m, s).bitmap == c.normal);
        CHECK(FaceOf(CH_BUTTON(1), m, s).fontHeight == c.font);
    }
}

// The flat model offers Restore EQ. A gain of 151 on one band of CH16 is enough to switch the
// caption, so the check spans all sixteen channels and not just those the device shows.
TEST_CASE("Bypass EQ while any band of any channel, shown or not, is away from 0 dB")
{
    Model m = Flat();
    m.deviceType = DEVICE_6CH;
    CHECK(FaceOf(IDC_BYPASS_EQ, m).captionString == IDS_RESTORE_EQ);
    m.eqGain[15][30] = 151;  // CH16 is hidden on six outputs
    CHECK(FaceOf(IDC_BYPASS_EQ, m).captionString == IDS_BYPASS_EQ);
}

// Pair 2 is bridged and pair 3 left open, on ten outputs. The disabled state draws 751 with no
// caption. The enabled faces keep the BTL caption and differ only in bitmap, colour and font
// height: 14 at 120 dpi and 20 at 192.
TEST_CASE("Bridge buttons: the disabled bitmap bears no caption; bridged white, open grey")
{
    Model m = Flat();
    m.deviceType = DEVICE_10CH;
    m.bridgeMode[2] = BRIDGE_BASIS_FIRST;
    const int pair2 = res::BRIDGE_BUTTON_IDS[2];
    const ButtonFace disabled = FaceOf(pair2, m, {.itemState = ITEM_DISABLED});
    CHECK(disabled.bitmap == 751);
    CHECK_FALSE(disabled.HasCaption());
    const ButtonFace bridged = FaceOf(pair2, m, {.dpi = 120});
    CHECK(bridged == ButtonFace{.bitmap = 766, .captionString = IDS_BTL, .colour = COLOUR_WHITE, .fontHeight = 14});
    const ButtonFace open = FaceOf(res::BRIDGE_BUTTON_IDS[3], m, {.dpi = 192});
    CHECK(open == ButtonFace{.bitmap = 806, .captionString = IDS_BTL, .colour = COLOUR_GREY, .fontHeight = 20});
}

// Any unit value outside the three named ones, such as 5, is expected to caption as cm.
TEST_CASE("Delay-unit buttons: caption by unit, colour by the channel's delay group")
{
    struct Case {
        int unit, caption;
    };
    for (const Case& c : {Case{DELAY_UNIT_MS, IDS_UNIT_MS}, Case{DELAY_UNIT_CM, IDS_UNIT_CM},
                          Case{DELAY_UNIT_INCH, IDS_UNIT_INCH}, Case{5, IDS_UNIT_CM}}) {
        Model m = Flat();
        m.delayUnit = c.unit;
        CHECK(FaceOf(res::DELAY_UNIT_BUTTON_IDS[0], m).captionString == c.caption);
    }
    Model m = Flat();
    // Group 1 holds CH3 (bit 2), and group 15 holds CH3 and CH4 (bits 2 and 3). CH3 is found in
    // group 1 first, so unit button 2 takes group 1's colour and unit button 3 takes group 15's.
    // CH5 is in no group and draws light grey.
    m.delayGroups[0] = 0;
    m.delayGroups[1] = 0b0100;
    m.delayGroups[15] = 0b1100;  // CH3 is already in group 1
    const int unit2 = res::DELAY_UNIT_BUTTON_IDS[2], unit3 = res::DELAY_UNIT_BUTTON_IDS[3];
    CHECK(FaceOf(unit2, m).colour == 0x0082F1);  // RGB(241,130,0)
    CHECK(FaceOf(unit3, m).colour == 0xFF8E94);  // RGB(148,142,255)
    CHECK(FaceOf(res::DELAY_UNIT_BUTTON_IDS[4], m).colour == COLOUR_LIGHT_GREY);
    // At 144 dpi the full face keeps the group colour and the ms caption, with font height 18.
    CHECK(FaceOf(unit2, m, {.dpi = 144}) ==
          ButtonFace{.bitmap = 765, .captionString = IDS_UNIT_MS, .colour = 0x0082F1, .fontHeight = 18});
}

// 0x8001 puts channels 0 and 15 in group 3. Group 5 also holds channel 0, but the search returns
// the first group, 3. Channels 16 and -1 lie outside 0..15 and find no group.
TEST_CASE("Delay groups: the first group holding the channel; none for a channel outside 0..15")
{
    Model m;
    m.delayGroups[3] = 0x8001;
    m.delayGroups[5] = 0x0001;
    CHECK(FindDelayGroup(m, 0) == 3);
    CHECK(FindDelayGroup(m, 15) == 3);
    CHECK(FindDelayGroup(m, 1) == NO_DELAY_GROUP);
    CHECK(FindDelayGroup(m, 16) == NO_DELAY_GROUP);
    CHECK(FindDelayGroup(m, -1) == NO_DELAY_GROUP);
}

// Sources 1 and 7 on eight outputs and source 2 on six outputs draw 314 whatever highMixOn holds.
// In every other case the bitmap follows the flag: 283 when on, 284 when off.
TEST_CASE("High-level mix check: unavailable for High Level, Low Level and AUX on six outputs")
{
    struct Case {
        int type, source, on, bitmap;
    };
    const Case cases[] = {
        {DEVICE_8CH, 1, 1, 314}, {DEVICE_8CH, 7, 1, 314}, {DEVICE_6CH, 2, 1, 314},
        {DEVICE_8CH, 2, 1, 283}, {DEVICE_8CH, 2, 0, 284}, {DEVICE_6CH, 3, 0, 284},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.source);
        Model m = Flat();
        m.deviceType = c.type;
        m.inputSource = c.source;
        m.highMixOn = static_cast<uint8_t>(c.on);
        const ButtonFace f = FaceOf(IDC_HIGH_MIX_CHECK, m);
        CHECK(f.bitmap == c.bitmap);
        CHECK_FALSE(f.HasCaption());
    }
}

// One model carries across the cases, and only the firmware date changes. Input Vol draws 925
// after 201006 but 279 at 201006. German (1031) Sub Setup gets font 10 at 96 dpi where English
// (1033) gets 12. At 120 dpi German gets 12 against Italian (1040) at 14.
TEST_CASE("Action buttons: narrow tools after 201006, wide before and always for Preset; German captions smaller")
{
    Model m = Flat();
    struct Case {
        int date, id;
        unsigned state;
        int lang, dpi;
        ButtonFace face;
    };
    const Case cases[] = {
        {201007, IDC_INPUT_VOL, 0, 1033, 96, {925, IDS_INPUT_VOL, -1, COLOUR_GREY, 12}},
        {201006, IDC_INPUT_VOL, 0, 1033, 96, {279, IDS_INPUT_VOL, -1, COLOUR_GREY, 12}},
        {201007, IDC_PRESET_MANAGER, ITEM_SELECTED, 1033, 96, {278, IDS_PRESET, -1, COLOUR_WHITE, 12}},
        {201007, IDC_SUB_SETUP, ITEM_SELECTED, 1031, 96, {920, IDS_SUB_SETUP, -1, COLOUR_WHITE, 10}},
        {201007, IDC_DELAY_GROUP, 0, 1031, 120, {926, IDS_DELAY_GROUP, -1, COLOUR_GREY, 12}},
        {201007, IDC_DELAY_CALC, 0, 1040, 120, {926, IDS_DELAY_CALC, -1, COLOUR_GREY, 14}},
        {201007, IDC_RESET_EQ, 0, 1031, 192, {808, IDS_RESET_EQ, -1, COLOUR_GREY, 20}},
        {201007, IDC_EQ_MODE, ITEM_SELECTED, 1033, 168, {797, IDS_PEQ, -1, COLOUR_WHITE, 18}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        m.firmwareDate = c.date;
        CHECK(FaceOf(c.id, m, {.itemState = c.state, .dpi = c.dpi, .langId = c.lang}) == c.face);
    }
    // peqMode 0 switches the EQ-mode caption to GEQ. The firmware date left over from the last
    // case is 201007.
    CHECK(FaceOf(IDC_EQ_MODE, m, {.peqMode = 0}).captionString == IDS_GEQ);
}

// Overlay bit 12 draws curve button 12 near white with 894, and its neighbour without the bit is
// grey. Link button 9, whose group is set, draws white, and link button 0 light grey. Phase bit 15
// gives the inverted caption in green, and button 14 the normal one in light grey.
TEST_CASE("Curve, link and phase buttons follow the overlay mask, the link groups and the phase mask")
{
    Model m = Flat();
    m.overlayMask = 1u << 12;
    CHECK(FaceOf(res::CURVE_BUTTON_IDS[12], m, {.dpi = 144}) ==
          ButtonFace{.bitmap = 894, .captionString = IDS_CH13, .colour = COLOUR_NEAR_WHITE, .fontHeight = 16});
    CHECK(FaceOf(res::CURVE_BUTTON_IDS[11], m, {.dpi = 144}) ==
          ButtonFace{.bitmap = 776, .captionString = IDS_CH12, .colour = COLOUR_GREY, .fontHeight = 16});

    m.linkGroups[9] = 0b1000000000 | 0b100;  // group 9 holds CH3 and CH10
    m.linkGroups[2] = 0b100;                 // a later lookup must not find group 2 first
    CHECK(LinkGroupOf(m, 1u << 2) == 2);
    CHECK(FaceOf(res::LINK_BUTTON_IDS[9], m) ==
          ButtonFace{.bitmap = 437, .captionString = IDS_LINK, .colour = COLOUR_WHITE, .fontHeight = 10});
    CHECK(FaceOf(res::LINK_BUTTON_IDS[0], m, {.dpi = 192}) ==
          ButtonFace{.bitmap = 518, .captionString = IDS_LINK, .colour = COLOUR_LIGHT_GREY, .fontHeight = 18});

    m.phaseMask = 1u << 15;
    CHECK(FaceOf(res::PHASE_BUTTON_IDS[15], m) ==
          ButtonFace{.bitmap = 269, .captionString = IDS_PHASE_INVERTED, .colour = COLOUR_GREEN, .fontHeight = 10});
    CHECK(FaceOf(res::PHASE_BUTTON_IDS[14], m, {.dpi = 168}) ==
          ButtonFace{.bitmap = 671, .captionString = IDS_PHASE_NORMAL, .colour = COLOUR_LIGHT_GREY, .fontHeight = 16});
}

// Routing bit 19 of output 3 lights cell [3][19] (238), while [3][18] keeps 239. Channel 4's
// band-31 gain of 0 makes lamp 30 draw 177. The mute bit for channel 6 and the master bit give 165
// and 271, while mute 5 keeps 167.
TEST_CASE("Picture-only buttons: routing cells, band lamps of the current channel, mutes and the title bar")
{
    Model m = Flat();
    m.currentChannel = 4;
    m.routing[3] = 1 << 19;
    m.eqGain[4][30] = 0;
    m.muteMask = ChannelMuteBit(6) | MUTE_BIT_MASTER;
    struct Case {
        int id;
        unsigned state;
        int bitmap;
    };
    const Case cases[] = {
        {res::ROUTING_CELL_IDS[3][19], 0, 238}, {res::ROUTING_CELL_IDS[3][18], 0, 239},
        {res::BAND_RESET_BUTTON_IDS[30], 0, 177}, {res::BAND_RESET_BUTTON_IDS[29], 0, 161},
        {res::MUTE_BUTTON_IDS[6], 0, 165},        {res::MUTE_BUTTON_IDS[5], 0, 167},
        {IDC_MASTER_MUTE, 0, 271},                {IDC_MINIMIZE, ITEM_SELECTED, 276},
        {IDC_CLOSE, 0, 275},                      {IDC_SETUP, ITEM_SELECTED, 285},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        const ButtonFace f = FaceOf(c.id, m, {.itemState = c.state});
        CHECK(f.bitmap == c.bitmap);
        CHECK_FALSE(f.HasCaption());
    }
    // Channel 0's band 31 keeps the flat gain, so lamp 30 goes back to 161.
    m.currentChannel = 0;  // the lamps follow the current channel
    CHECK(FaceOf(res::BAND_RESET_BUTTON_IDS[30], m).bitmap == 161);
}

TEST_CASE("Ids of no owner-drawn button have no face")
{
    const Model m = Flat();
    // Zero, ids that aren't owner-drawn buttons and one far out of range are each expected to give
    // an empty optional.
    for (int id : {0, IDC_SPECTRUM, IDC_MASTER_EDIT, 1412, 99999})
        CHECK_FALSE(DecideButtonFace(id, m, {}).has_value());
}
