// What each owner-drawn button of the main window shows: the skin bitmap, the
// caption, its colour, font height and alignment, decided from one snapshot of
// the model, the button's item state, the screen DPI, the interface language
// and the equaliser mode. One table and one function per family of buttons;
// the window only loads, stretches and draws what these name.
#pragma once

#include <cstdint>
#include <optional>

#include "model/model.h"

namespace kestra {

// DrawText formats: centred on one line, or from the left edge on one line.
constexpr unsigned CAPTION_CENTRED = 0x25;  // DT_CENTER | DT_VCENTER | DT_SINGLELINE
constexpr unsigned CAPTION_LEFT = 0x24;     // DT_VCENTER | DT_SINGLELINE
// Item-state bits of a drawing request.
constexpr unsigned ITEM_SELECTED = 0x0001;
constexpr unsigned ITEM_DISABLED = 0x0004;

// Colours as Windows takes them, 0x00BBGGRR.
constexpr uint32_t COLOUR_WHITE = 0xFFFFFF;
constexpr uint32_t COLOUR_NEAR_WHITE = 0xFEFEFE;
constexpr uint32_t COLOUR_LIGHT_GREY = 0xCCCCCC;
constexpr uint32_t COLOUR_GREY = 0x999999;
constexpr uint32_t COLOUR_GREEN = 0x4AD57B;
constexpr uint32_t COLOUR_RED = 0x1200E7;

// The caption colours of the sixteen delay groups, by group.
extern const uint32_t DELAY_GROUP_COLOURS[CHANNEL_COUNT];

// What a face depends on besides the model.
struct ButtonState {
    unsigned itemState = 0;  // ITEM_SELECTED, ITEM_DISABLED
    int dpi = 96;
    int langId = 1033;
    int peqMode = 1;  // 1 parametric, 0 graphic
};

struct ButtonFace {
    int bitmap = 0;
    int captionString = 0;    // string-table id, 0 for none
    int captionChannel = -1;  // the caption is this channel's name
    uint32_t colour = 0;
    int fontHeight = 0;
    unsigned format = CAPTION_CENTRED;
    // A caption at least as wide as the button is drawn from its left edge
    // (and cut at its right one) instead of centred.
    bool leftWhenWider = false;

    bool HasCaption() const { return captionString != 0 || captionChannel >= 0; }
    bool operator==(const ButtonFace&) const = default;
};

// The face of the button with this id, or nothing for an id that is no
// owner-drawn button of the main window.
std::optional<ButtonFace> DecideButtonFace(int controlId, const Model& m, const ButtonState& s);

// The families, for callers that already know the index.
ButtonFace RoutingCellFace(const Model& m, const ButtonState& s, int output, int input);
ButtonFace BandButtonFace(const Model& m, const ButtonState& s, int band);
ButtonFace ChannelButtonFace(const Model& m, const ButtonState& s, int channel);
ButtonFace MuteButtonFace(const Model& m, const ButtonState& s, int channel);  // -1: master mute
ButtonFace TitleButtonFace(const ButtonState& s, int controlId);
ButtonFace CurveButtonFace(const Model& m, const ButtonState& s, int channel);
ButtonFace BridgeButtonFace(const Model& m, const ButtonState& s, int pair);
ButtonFace HighMixCheckFace(const Model& m, const ButtonState& s);
ButtonFace LinkButtonFace(const Model& m, const ButtonState& s, int channel);
ButtonFace PhaseButtonFace(const Model& m, const ButtonState& s, int channel);
ButtonFace DelayUnitButtonFace(const Model& m, const ButtonState& s, int channel);
ButtonFace ActionButtonFace(const Model& m, const ButtonState& s, int controlId);

// The link group (0..15) that holds the channel of this bit, the lowest one,
// or -1; and its link-button bitmap for a DPI (the neutral one for -1).
int LinkGroupOf(const Model& m, unsigned channelBit);
int LinkButtonBitmap(int group, int dpi);

// Whether the channel button of c shows as selected: c is current, or its
// bridged partner is, or c is in the lowest link group holding the current
// channel (the group whose members get its edits).
bool ChannelShownSelected(const Model& m, int channel);

// Whether any band of any channel is away from 0 dB ("Bypass EQ").
bool AnyBandNotFlat(const Model& m);

}  // namespace kestra
