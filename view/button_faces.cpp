/*
 * Decides each owner-drawn button's face as a pure function of a model snapshot and a ButtonState.
 * DecideButtonFace finds a control id's family by trying the id tables in a fixed order, and hands
 * the index it found to that family's function. That function picks a bitmap from a table indexed
 * by DPI band, and for some families also by device type. Where the family has one, it adds a
 * caption, colour and font height. The link, selection and flatness helpers are declared in the
 * header for other callers as well.
 */
#include "view/button_faces.h"

#include <array>
#include <span>

#include "channels/delay_groups.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/string_ids.h"
#include "view/layout.h"

namespace kestra {

namespace {

using res::BandBitmaps;

size_t BandOf(int dpi) { return static_cast<size_t>(DpiBand(dpi)); }
int Scaled(int v, int dpi) { return ScaleByDpi(v, dpi); }

// Each table holds one bitmap per DPI band, and the item state plays no part here, so a pressed
// look comes from the caller choosing another table.
int Pick(const BandBitmaps& ids, const ButtonState& s) { return ids[BandOf(s.dpi)]; }
// The device tables are indexed by type; a type outside 0..4 draws as 12 outputs.
int Pick(const res::DeviceBandBitmaps& ids, int deviceType, const ButtonState& s)
{
    const size_t type = deviceType >= 0 && deviceType < 5 ? static_cast<size_t>(deviceType) : size_t{DEVICE_12CH};
    return ids[type][BandOf(s.dpi)];
}

using FontHeights = std::array<int, 5>;
// Each table holds one height per DPI band, read by FontFor with the band index; for example, a
// curve button in band 2 gets 16.
constexpr FontHeights CURVE_FONT = {10, 12, 16, 16, 18};
constexpr FontHeights PHASE_LINK_FONT = {10, 12, 14, 16, 18};
constexpr FontHeights BRIDGE_FONT = {12, 14, 16, 18, 20};
constexpr FontHeights ACTION_FONT_GERMAN = {10, 12, 16, 18, 20};
constexpr FontHeights ACTION_FONT = {12, 14, 16, 18, 20};
int FontFor(const FontHeights& heights, const ButtonState& s) { return heights[BandOf(s.dpi)]; }

constexpr int LANG_GERMAN = 1031;
// The narrow tool buttons and the Sub Setup and Delay Group tools came with this firmware.
constexpr int NARROW_TOOLS_AFTER = 201006;

// This face carries only a bitmap: no caption, colour 0 and the default centred format.
ButtonFace Face(int bitmap) { return ButtonFace{.bitmap = bitmap}; }
ButtonFace Captioned(int bitmap, int stringId, uint32_t colour, int fontHeight)
{
    return ButtonFace{.bitmap = bitmap, .captionString = stringId, .colour = colour, .fontHeight = fontHeight};
}

bool Pressed(const ButtonState& s) { return (s.itemState & ITEM_SELECTED) != 0; }

// Returns the first position that holds the id, or -1; DecideButtonFace uses that position as the
// channel, band, pair or input index.
template <size_t N>
int IndexOf(const std::array<int, N>& ids, int id)
{
    for (size_t i = 0; i < N; ++i)
        if (ids[i] == id) return static_cast<int>(i);
    return -1;
}

struct ActionRow {
    int id;
    int caption;  // 0: decided by the model
    bool tool;    // narrow with firmware after 201006
};
// Rows are looked up by id in ActionButtonFace; the two rows with caption 0 are the bypass and
// EQ-mode buttons, whose captions ActionButtonFace sets from the model or the ButtonState.
constexpr ActionRow ACTION_BUTTONS[] = {
    {1409, IDS_INPUT_VOL, true}, {1411, IDS_DELAY_CALC, true}, {2079, IDS_SUB_SETUP, true},
    {2080, IDS_DELAY_GROUP, true}, {1410, IDS_PRESET, false}, {1234, 0, false},
    {1235, 0, false},          {1244, IDS_RESET_EQ, false},
};
constexpr int BYPASS_EQ_BUTTON = 1234;
constexpr int EQ_MODE_BUTTON = 1235;
constexpr int PRESET_BUTTON = 1410;

struct TitleRow {
    int id;
    const BandBitmaps* pressed;
    const BandBitmaps* normal;
};
// Each title button has a pressed and a normal per-band table, and TitleButtonFace chooses between
// them by the ITEM_SELECTED bit.
constexpr TitleRow TITLE_BUTTONS[] = {
    {1267, &res::MINIMIZE_PRESSED_BITMAPS, &res::MINIMIZE_NORMAL_BITMAPS},
    {1268, &res::CLOSE_PRESSED_BITMAPS, &res::CLOSE_NORMAL_BITMAPS},
    {1466, &res::SETUP_PRESSED_BITMAPS, &res::SETUP_NORMAL_BITMAPS},
};

constexpr int MASTER_MUTE_BUTTON = 1060;
constexpr int HIGH_MIX_CHECK = 1465;

}  // namespace

// The table is indexed by the group that FindDelayGroup returns, as DelayUnitButtonFace reads it.
const uint32_t DELAY_GROUP_COLOURS[CHANNEL_COUNT] = {
    0x01C4CF, 0x0082F1, 0x1200E7, 0x009977, 0x64A901, 0xC3BC00, 0xFF4E1E, 0xBD4349,
    0x00F1FF, 0x62B7FF, 0xA06CFF, 0x53FF9C, 0xA8FF00, 0xFFF95C, 0xFFB676, 0xFF8E94,
};

// Groups are scanned from 0 upward, and the first whose mask shares a bit with channelBit in the
// low 16 bits wins. For example, for bit 1u << 3, with group 2 at 0x0008 and group 5 at 0x0018,
// the result is 2. A bit above 15 never matches and gives -1.
int LinkGroupOf(const Model& m, unsigned channelBit)
{
    for (int g = 0; g < CHANNEL_COUNT; ++g)
        if (static_cast<unsigned>(m.linkGroups[g]) & channelBit & 0xFFFFu) return g;
    return -1;
}

int LinkButtonBitmap(int group, int dpi)
{
    const size_t band = BandOf(dpi);
    // A group outside 0..15, including the -1 of no group, shows the neutral bitmap.
    if (group < 0 || group >= CHANNEL_COUNT) return res::LINK_NEUTRAL_BITMAPS[band];
    return res::LINK_GROUP_BITMAPS[static_cast<size_t>(group)][band];
}

bool ChannelShownSelected(const Model& m, int c)
{
    const int cur = m.currentChannel;
    if (c == cur) return true;
    // A bridged pair is channels 2k and 2k+1, which c ^ 1 swaps; with channel 4 current and
    // bridgeMode[2] not off, channel 5 also shows selected.
    if ((c ^ 1) == cur && m.bridgeMode[c / 2] != BRIDGE_OFF) return true;
    // The link test below shifts by both cur and c, so both must be real channels before it runs.
    if (cur < 0 || cur >= CHANNEL_COUNT || c < 0 || c >= CHANNEL_COUNT) return false;
    // Masks read back or loaded from a file may hold a channel in two groups;
    // only the lowest one gets the current channel's edits, so only its
    // members may look selected.
    const int g = LinkGroupOf(m, 1u << cur);
    return g >= 0 && ((static_cast<unsigned>(m.linkGroups[g]) >> c) & 1u) != 0;
}

bool AnyBandNotFlat(const Model& m)
{
    // Every band of every channel is compared with DEFAULT_BAND_GAIN, and the scan stops at the
    // first one that differs.
    for (const auto& channel : m.eqGain)
        for (int gain : channel)
            if (gain != DEFAULT_BAND_GAIN) return true;
    return false;
}

ButtonFace RoutingCellFace(const Model& m, const ButtonState& s, int output, int input)
{
    const bool on = (m.routing[output] >> input) & 1;
    return Face(Pick(on ? res::ROUTING_ON_BITMAPS : res::ROUTING_OFF_BITMAPS, s));
}

ButtonFace BandButtonFace(const Model& m, const ButtonState& s, int band)
{
    // An out-of-range current channel falls back to channel 0, which keeps the gain lookup inside
    // the table.
    const int cur = m.currentChannel >= 0 && m.currentChannel < CHANNEL_COUNT ? m.currentChannel : 0;
    const bool flat = m.eqGain[cur][band] == DEFAULT_BAND_GAIN;
    return Face(Pick(flat ? res::BAND_FLAT_BITMAPS : res::BAND_NOT_FLAT_BITMAPS, s));
}

ButtonFace ChannelButtonFace(const Model& m, const ButtonState& s, int c)
{
    ButtonFace f;
    f.bitmap = Pick(ChannelShownSelected(m, c) ? res::CHANNEL_BUTTON_SELECTED_BITMAPS
                                               : res::CHANNEL_BUTTON_NORMAL_BITMAPS,
                    m.deviceType, s);
    f.captionChannel = c;
    // With firmware after NARROW_TOOLS_AFTER, a channel in the sub setup mask shows red regardless
    // of anything else. Otherwise only the current channel is near white, and a linked or bridged
    // partner keeps a grey caption even though its bitmap shows selected.
    if (m.firmwareDate > NARROW_TOOLS_AFTER && (m.subSetupMask >> c) & 1)
        f.colour = COLOUR_RED;
    else
        f.colour = c == m.currentChannel ? COLOUR_NEAR_WHITE : COLOUR_GREY;
    // The caption height is 16 scaled to the DPI, where other families read a band table instead.
    f.fontHeight = Scaled(16, s.dpi);
    f.leftWhenWider = true;
    return f;
}

ButtonFace MuteButtonFace(const Model& m, const ButtonState& s, int c)
{
    // A negative channel stands for the master mute, which tests MUTE_BIT_MASTER and has its own
    // bitmaps.
    if (c < 0) {
        const bool muted = (m.muteMask & MUTE_BIT_MASTER) != 0;
        return Face(Pick(muted ? res::MASTER_MUTE_ON_BITMAPS : res::MASTER_MUTE_OFF_BITMAPS, s));
    }
    const bool muted = (m.muteMask & ChannelMuteBit(c)) != 0;
    return Face(Pick(muted ? res::MUTE_ON_BITMAPS : res::MUTE_OFF_BITMAPS, s));
}

ButtonFace TitleButtonFace(const ButtonState& s, int controlId)
{
    for (const TitleRow& row : TITLE_BUTTONS)
        if (row.id == controlId) return Face(Pick(Pressed(s) ? *row.pressed : *row.normal, s));
    // An empty face, with bitmap 0, tells DecideButtonFace that the id is no title button.
    return {};
}

ButtonFace CurveButtonFace(const Model& m, const ButtonState& s, int c)
{
    const bool shown = (m.overlayMask >> c) & 1;
    // A shown curve takes its own channel's bitmap table, while hidden curves share one; the
    // caption is the channel's name string.
    return Captioned(Pick(shown ? res::CURVE_SHOWN_BITMAPS[static_cast<size_t>(c)] : res::CURVE_HIDDEN_BITMAPS, s),
                     res::CHANNEL_NAME_STRING_IDS[static_cast<size_t>(c)], shown ? COLOUR_NEAR_WHITE : COLOUR_GREY,
                     FontFor(CURVE_FONT, s));
}

ButtonFace BridgeButtonFace(const Model& m, const ButtonState& s, int pair)
{
    // A disabled bridge button shows only the disabled bitmap, with no caption, and the bridge
    // mode is not read at all.
    if (s.itemState & ITEM_DISABLED) return Face(Pick(res::BRIDGE_DISABLED_BITMAPS, m.deviceType, s));
    // Only BRIDGE_BASIS_FIRST counts as bridged here; any other mode gets the off bitmap and a
    // grey caption.
    const bool bridged = m.bridgeMode[pair] == BRIDGE_BASIS_FIRST;
    return Captioned(Pick(bridged ? res::BRIDGE_ON_BITMAPS : res::BRIDGE_OFF_BITMAPS, m.deviceType, s), IDS_BTL,
                     bridged ? COLOUR_WHITE : COLOUR_GREY, FontFor(BRIDGE_FONT, s));
}

ButtonFace HighMixCheckFace(const Model& m, const ButtonState& s)
{
    const int source = m.inputSource;
    // Sources 1 and 7 always make the check unavailable, and source 2 does so only on DEVICE_6CH;
    // an unavailable check shows one bitmap whatever highMixOn holds.
    const bool unavailable = source == 1 || source == 7 || (m.deviceType == DEVICE_6CH && source == 2);
    if (unavailable) return Face(Pick(res::HIGH_MIX_UNAVAILABLE_BITMAPS, s));
    // Only a highMixOn of exactly 1 shows as on.
    return Face(Pick(m.highMixOn == 1 ? res::HIGH_MIX_ON_BITMAPS : res::HIGH_MIX_OFF_BITMAPS, s));
}

ButtonFace LinkButtonFace(const Model& m, const ButtonState& s, int c)
{
    // A channel in no group gets -1, which gives the neutral bitmap and a light grey caption.
    const int group = LinkGroupOf(m, 1u << c);
    return Captioned(LinkButtonBitmap(group, s.dpi), IDS_LINK, group >= 0 ? COLOUR_WHITE : COLOUR_LIGHT_GREY,
                     FontFor(PHASE_LINK_FONT, s));
}

ButtonFace PhaseButtonFace(const Model& m, const ButtonState& s, int c)
{
    if ((m.phaseMask >> c) & 1)
        return Captioned(Pick(res::PHASE_INVERTED_BITMAPS, s), IDS_PHASE_INVERTED, COLOUR_GREEN,
                         FontFor(PHASE_LINK_FONT, s));
    return Captioned(Pick(res::PHASE_NORMAL_BITMAPS, s), IDS_PHASE_NORMAL, COLOUR_LIGHT_GREY,
                     FontFor(PHASE_LINK_FONT, s));
}

ButtonFace DelayUnitButtonFace(const Model& m, const ButtonState& s, int c)
{
    // Any unit other than ms or inch is captioned as cm.
    const int caption = m.delayUnit == DELAY_UNIT_MS     ? IDS_UNIT_MS
                        : m.delayUnit == DELAY_UNIT_INCH ? IDS_UNIT_INCH
                                                         : IDS_UNIT_CM;
    const int group = FindDelayGroup(m, c);
    // The caption takes the colour of the channel's delay group, or light grey for a channel in
    // none.
    const uint32_t colour = group == NO_DELAY_GROUP ? COLOUR_LIGHT_GREY : DELAY_GROUP_COLOURS[group];
    return Captioned(Pick(res::DELAY_UNIT_BITMAPS, s), caption, colour, Scaled(12, s.dpi));
}

ButtonFace ActionButtonFace(const Model& m, const ButtonState& s, int controlId)
{
    for (const ActionRow& row : ACTION_BUTTONS) {
        if (row.id != controlId) continue;
        const bool pressed = Pressed(s);
        const BandBitmaps* bitmaps;
        // Tool rows get the narrow bitmaps once the firmware is after NARROW_TOOLS_AFTER. Before
        // that, they share the wide bitmaps with the preset button, and every remaining row uses
        // the EQ action bitmaps.
        if (row.tool && m.firmwareDate > NARROW_TOOLS_AFTER)
            bitmaps = pressed ? &res::TOOL_NARROW_PRESSED_BITMAPS : &res::TOOL_NARROW_NORMAL_BITMAPS;
        else if (row.tool || row.id == PRESET_BUTTON)
            bitmaps = pressed ? &res::TOOL_WIDE_PRESSED_BITMAPS : &res::TOOL_WIDE_NORMAL_BITMAPS;
        else
            bitmaps = pressed ? &res::EQ_ACTION_PRESSED_BITMAPS : &res::EQ_ACTION_NORMAL_BITMAPS;
        int caption = row.caption;
        // The EQ-mode caption is IDS_PEQ for any nonzero peqMode. The bypass caption is
        // IDS_BYPASS_EQ while any band is away from DEFAULT_BAND_GAIN, and IDS_RESTORE_EQ
        // otherwise.
        if (row.id == EQ_MODE_BUTTON) caption = s.peqMode ? IDS_PEQ : IDS_GEQ;
        if (row.id == BYPASS_EQ_BUTTON) caption = AnyBandNotFlat(m) ? IDS_BYPASS_EQ : IDS_RESTORE_EQ;
        return Captioned(Pick(*bitmaps, s), caption, pressed ? COLOUR_WHITE : COLOUR_GREY,
                         FontFor(s.langId == LANG_GERMAN ? ACTION_FONT_GERMAN : ACTION_FONT, s));
    }
    return {};
}

std::optional<ButtonFace> DecideButtonFace(int id, const Model& m, const ButtonState& s)
{
    // Families are tried in this order and the first match wins. Routing cells are searched output
    // by output, and the position within that output's row gives the input.
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        if (const int input = IndexOf(res::ROUTING_CELL_IDS[static_cast<size_t>(o)], id); input >= 0)
            return RoutingCellFace(m, s, o, input);
    if (const int b = IndexOf(res::BAND_RESET_BUTTON_IDS, id); b >= 0) return BandButtonFace(m, s, b);
    if (const int c = IndexOf(res::CHANNEL_BUTTON_IDS, id); c >= 0) return ChannelButtonFace(m, s, c);
    if (const int c = IndexOf(res::MUTE_BUTTON_IDS, id); c >= 0) return MuteButtonFace(m, s, c);
    if (id == MASTER_MUTE_BUTTON) return MuteButtonFace(m, s, -1);
    // The title and action families return bitmap 0 for an id they do not hold, which is how a
    // miss is told apart from a match here.
    if (const ButtonFace f = TitleButtonFace(s, id); f.bitmap) return f;
    if (const int c = IndexOf(res::CURVE_BUTTON_IDS, id); c >= 0) return CurveButtonFace(m, s, c);
    if (const int p = IndexOf(res::BRIDGE_BUTTON_IDS, id); p >= 0) return BridgeButtonFace(m, s, p);
    if (id == HIGH_MIX_CHECK) return HighMixCheckFace(m, s);
    if (const int c = IndexOf(res::LINK_BUTTON_IDS, id); c >= 0) return LinkButtonFace(m, s, c);
    if (const int c = IndexOf(res::PHASE_BUTTON_IDS, id); c >= 0) return PhaseButtonFace(m, s, c);
    if (const int c = IndexOf(res::DELAY_UNIT_BUTTON_IDS, id); c >= 0) return DelayUnitButtonFace(m, s, c);
    if (const ButtonFace f = ActionButtonFace(m, s, id); f.bitmap) return f;
    // An id that no family holds gives nothing.
    return std::nullopt;
}

}  // namespace kestra
