// Where every control of the main window stands for a device type, a screen
// DPI, an interface language and a firmware date. The window only applies
// these places; everything that decides them is here and tested natively.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kestra {

// The layout band of a screen DPI: 0 (DPI_96) up to 109, 1 up to 131, 2 up to
// 157, 3 up to 187, 4 (DPI_192) from 188.
int DpiBand(int dpi);
// v scaled from 96 dpi to dpi, truncated: the sizes that follow the exact DPI.
int ScaleByDpi(int v, int dpi);
// The type whose tables a device type uses: its own for 0..4, the 12-output
// type's for anything else.
int LayoutType(int deviceType);
// Channel count of a device type (12 for a type outside 0..4).
int ChannelCount(int deviceType);

struct LayoutSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const LayoutSize&) const = default;
};

struct LayoutRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const LayoutRect&) const = default;
};

// How a place is applied: both position and size, the position alone (the
// control keeps its size), or the size alone (it stays where it is).
enum class Move : uint8_t { PositionAndSize, PositionOnly, SizeOnly };

struct Placement {
    int id = 0;
    LayoutRect rect;
    Move move = Move::PositionAndSize;
    bool operator==(const Placement&) const = default;
};

// The size of a bitmap resource; {0, 0} for one that is missing.
using BitmapSizeFn = std::function<LayoutSize(int bitmapId)>;

struct LayoutInput {
    int deviceType = 0;
    int dpi = 96;
    int langId = 1033;
    int firmwareDate = 0;
    BitmapSizeFn bitmapSize;
    // The client width the title buttons align to; 0 for the width the skin
    // gives the window.
    int clientWidth = 0;
};

// The placement routines, in the order the window runs them: first the
// set-up groups that depend on the band alone (and the language), then the
// groups that follow the device type, in the order of a full relayout.
enum class LayoutGroup {
    // Set-up
    MasterVolume,
    BandSliders,
    EqGrid,
    EqButtons,
    TitleButtons,
    InputRowTitle,
    Crossover,
    InputSourceCombo,
    LinkIndicators,
    // Relayout
    ToolButtons,
    ChannelButtons,
    GainEdits,
    MuteButtons,
    PhaseButtons,
    ChannelSliders,
    DelayEdits,
    DelayLabels,
    DelayUnitButtons,
    RoutingCells,
    RoutingLabels,
    BridgeButtons,
    LinkButtons,
    CurveButtons,
    StatusLabels,
    // The row and panel captions no table places, set beside the controls
    // they name (last, as they follow the bridge and link rows of the type).
    Captions,
};
inline constexpr LayoutGroup FIRST_RELAYOUT_GROUP = LayoutGroup::ToolButtons;
inline constexpr int LAYOUT_GROUP_COUNT = static_cast<int>(LayoutGroup::Captions) + 1;

// Whether the device's routing grid leaves room left of the link row for its
// "Link" caption: only the 6-output grid starts far enough to the right.
bool LinkCaptionFits(int deviceType, int dpi);

// Appends the places of one group.
void PlaceGroup(LayoutGroup group, const LayoutInput& in, std::vector<Placement>& out);
// Every group, in order: where each control stands after start-up and a full
// relayout.
std::vector<Placement> PlaceAll(const LayoutInput& in);

// The window size the skin gives: the skin bitmap's size, or the stretched
// 192-dpi size for the four smaller types.
LayoutSize WindowSize(int deviceType, int dpi, LayoutSize skinBitmap);
// Skin bitmap id for a device type (any) and DPI.
int SkinBitmap(int deviceType, int dpi);

// Font heights of the window's rows and labels.
int EditFontHeight(int dpi);         // negative: a character height
int LabelFontHeight(int dpi);
int SmallLabelFontHeight(int dpi);
int DialogTitleHeight(int dpi);

}  // namespace kestra
