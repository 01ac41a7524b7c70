// The input mix-level dialog as data: where every control stands for a
// device type, a screen DPI and the input source, which cells are shown,
// enabled and lit, what the labels read, where the focus starts, and what a
// step, a typed text or a slider does to the model and to one cell. The
// dialog's window only carries these out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "view/layout.h"

namespace kestra {

// The rows as the keyboard walks them, as InputChannel numbers: Hi.1-Hi.12,
// AUX1-AUX4, Opt-L, Opt-R, BT-L, BT-R.
inline constexpr std::array<int, 20> MIX_NAV_ORDER = {0, 1, 2, 3, 4, 5, 12, 13, 16, 17, 18, 19, 6, 7, 14, 15, 8, 9, 10, 11};

// The inputs from top to bottom in each row order ([k][row] = InputChannel),
// the order of a device type and how many of its rows it shows.
extern const std::array<std::array<int, 20>, 4> MIX_ROW_ORDERS;
int MixRowOrder(int deviceType);
int MixShownRows(int deviceType);
// The display row of an input on a device type, or -1 where it has none.
int MixDisplayRow(int deviceType, int input);

// The row and column queries the editing code asks, each for the source and
// type read once by its caller. LastActiveRow is 20 (one past the table) for a
// source without rows.
uint8_t FirstActiveRow(int source);
uint8_t LastActiveRow(int source, int deviceType);
uint8_t LastChannelIndex(int deviceType);
// The source whose selection lights a row label; 9 for any other control.
int GetRowLabelSource(int controlId, int source, int deviceType);

bool MixCellShown(int deviceType, int output, int input);
// Shown cells only: the rows of the source at opening.
bool MixCellEnabled(int deviceType, int source, int input);
// The orange groove: by source alone, whatever the type shows.
bool MixSliderLit(int source, int input);

// The skins of a band's sliders and their sizes in pixels.
struct MixSliderSkin {
    int plainStrip = 0;
    int litStrip = 0;
    int thumb = 0;
    LayoutSize strip;
    LayoutSize thumbSize;
    int thumbOffset = 0;
};
MixSliderSkin MixSliderSkinOf(int band);

// One control as the opening leaves it. A control that is not shown is
// hidden where the template put it; `enabled` only means anything for a
// shown cell.
struct MixPlace {
    int id = 0;
    LayoutRect rect;
    Move move = Move::PositionAndSize;
    bool shown = false;
    bool enabled = true;
    bool lit = false;      // a slider with the lit strip
    std::string text;      // an entry box's level
    int position = 0;      // a slider's level
    int stringId = 0;      // a row label's text
};

struct MixDialogLayout {
    int band = 0;
    LayoutSize client;
    LayoutRect closeButton;
    int headerFont = 0;
    int rowLabelFont = 0;
    MixSliderSkin skin;
    // Column headers, row labels, entry boxes and sliders, in that order.
    std::vector<MixPlace> places;
    // The entry box that takes the focus, or 0.
    int firstFocus = 0;

    const MixPlace* Find(int id) const;
};

struct MixDialogInput {
    int deviceType = DEVICE_16CH;
    int dpi = 96;
    int source = 1;
    LayoutSize closeBitmap;
    // A row label's size as the template gives it on this screen.
    LayoutSize rowLabel;
};
MixDialogLayout LayOutMixDialog(const Model& m, const MixDialogInput& in);

// The dark band behind the rows of the source, inside the frame.
LayoutRect MixActiveBand(int deviceType, int dpi, int source, LayoutSize client);

// Colours as COLORREF values (0x00BBGGRR).
inline constexpr uint32_t MIX_EDIT_TEXT_COLOUR = 0xCCCCCC;
inline constexpr uint32_t MIX_GREY_TEXT_COLOUR = 0x999999;
inline constexpr uint32_t MIX_LIT_TEXT_COLOUR = 0xFFFFFF;
inline constexpr uint32_t MIX_TITLE_TEXT_COLOUR = 0x252526;
inline constexpr uint32_t MIX_BAND_COLOUR = 0x18181A;
struct MixStaticColour {
    uint32_t text = MIX_GREY_TEXT_COLOUR;
    bool opaqueBlack = false;  // else transparent over the body
    bool operator==(const MixStaticColour&) const = default;
};
MixStaticColour MixDialogStaticColour(int controlId, bool enabled, int source, int deviceType);

// What one cell shows after an edit.
struct MixCellView {
    int editId = 0;
    int sliderId = 0;
    std::optional<int> sliderPosition;  // the slider moves and repaints only when set
    std::string text;
    bool selectAll = false;
    bool operator==(const MixCellView&) const = default;
};

// Whether (output, mask) names one of the 288 editable cells.
bool IsMixCell(int output, uint32_t mask);
// A cell's slider from the level and its text: what a box's step leaves.
std::optional<MixCellView> MixLevelStepped(const Model& m, int output, uint32_t mask);
// A typed text committed: stored when the parser takes it, else the stored
// level comes back; the whole text selected either way.
std::optional<MixCellView> MixLevelCommitted(Model& m, int output, uint32_t mask, const std::string& text);
// A slider notification: its position becomes the level, the box follows.
std::optional<MixCellView> MixSliderMoved(Model& m, int sliderId, int position);
// The box that Left, Right, Page Up or Page Down moves to from the focused
// box, within the rows of the source; nothing from anywhere else.
std::optional<int> MixNavigationTarget(int key, int focusedId, int source, int deviceType);

}  // namespace kestra
