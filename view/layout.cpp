#include "view/layout.h"

#include <algorithm>
#include <cstddef>

#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/layout_tables.h"

namespace kestra {

using namespace layout;

namespace {

constexpr int DEVICE_12CH_TYPE = 2;
constexpr int DEVICE_16CH_TYPE = 4;
constexpr int LANG_CHINESE = 2052;

size_t Index(int v) { return static_cast<size_t>(v); }

// What every routine reads: the band and the type's table column.
struct Ctx {
    const LayoutInput& in;
    size_t band;
    size_t type;  // a valid table column, 0..4
    int S(int v) const { return ScaleByDpi(v, in.dpi); }
    LayoutSize Bitmap(int id) const { return in.bitmapSize ? in.bitmapSize(id) : LayoutSize{}; }
    // A fixed size of the band, or ScaleByDpi(base) where the table holds 0.
    int FixedOrScaled(const BandInts& table, int base) const { return table[band] ? table[band] : S(base); }
};

void Add(std::vector<Placement>& out, int id, int x, int y, int w, int h, Move move = Move::PositionAndSize)
{
    out.push_back({id, {x, y, w, h}, move});
}

// One strip group: channel k at x0 + dx + k * pitch.
void PlaceStrip(const Ctx& c, const res::ChannelIds& ids, int dx, int y, int w, int h, std::vector<Placement>& out)
{
    const int x0 = STRIP_X0[c.band][c.type] + dx;
    const int pitch = STRIP_PITCH[c.band][c.type];
    for (size_t k = 0; k < ids.size(); ++k)
        Add(out, ids[k], x0 + static_cast<int>(k) * pitch, y, w, h);
}

void PlaceMasterVolume(const Ctx& c, std::vector<Placement>& out)
{
    const LayoutSize track = c.Bitmap(res::MASTER_SLIDER_TRACK_AFTER_BITMAPS[c.band]);
    Add(out, IDC_MASTER_SLIDER, MASTER_SLIDER_PLACE[c.band][0], MASTER_SLIDER_PLACE[c.band][1], track.cx, track.cy);
    const LayoutSize mute = c.Bitmap(res::MASTER_MUTE_ON_BITMAPS[c.band]);
    Add(out, IDC_MASTER_MUTE, MASTER_MUTE_PLACE[c.band][0], MASTER_MUTE_PLACE[c.band][1], mute.cx, mute.cy);
    Add(out, IDC_MASTER_EDIT, MASTER_EDIT_PLACE[c.band][0], MASTER_EDIT_PLACE[c.band][1], mute.cx, c.S(16));
}

void PlaceBandSliders(const Ctx& c, std::vector<Placement>& out)
{
    const LayoutSize track = c.Bitmap(res::BAND_SLIDER_TRACK_BITMAPS[c.band]);
    int x = BAND_SLIDER_PLACE[c.band][0];
    for (int id : res::BAND_SLIDER_IDS) {
        Add(out, id, x, BAND_SLIDER_PLACE[c.band][1], track.cx, track.cy);
        x += track.cx;
    }
}

void PlaceEqGrid(const Ctx& c, std::vector<Placement>& out)
{
    const int w = EQ_GRID_W[c.band];
    const int h = c.S(16);
    const auto row = [&](const res::BandIds31& ids, int y) {
        for (size_t k = 0; k < ids.size(); ++k)
            Add(out, ids[k], EQ_GRID_X0[c.band] + static_cast<int>(k) * (w + 2), y, w, h);
    };
    row(res::BAND_FREQ_EDIT_IDS, EQ_FREQ_Y[c.band]);
    row(res::BAND_GAIN_EDIT_IDS, EQ_GAIN_Y[c.band]);
    row(res::BAND_Q_EDIT_IDS, EQ_Q_Y[c.band]);
    row(res::BAND_NUMBER_LABEL_IDS, EQ_NUMBER_Y[c.band]);
}

void PlaceEqButtons(const Ctx& c, std::vector<Placement>& out)
{
    const int x = EQ_BUTTON_X[c.band];
    const int w = EQ_BUTTON_W[c.band];
    const int h = c.FixedOrScaled(EQ_BUTTON_H, 24);
    Add(out, IDC_EQ_MODE, x, EQ_MODE_Y[c.band], w, h);
    Add(out, IDC_RESET_EQ, x, EQ_RESET_Y[c.band], w, h);
    Add(out, IDC_BYPASS_EQ, x, EQ_BYPASS_Y[c.band], w, h);
    const LayoutSize reset = c.Bitmap(res::BAND_FLAT_BITMAPS[c.band]);
    for (size_t k = 0; k < res::BAND_RESET_BUTTON_IDS.size(); ++k)
        Add(out, res::BAND_RESET_BUTTON_IDS[k], BAND_RESET_X0[c.band] + static_cast<int>(k) * BAND_RESET_PITCH[c.band],
            BAND_RESET_Y[c.band], reset.cx, reset.cy);
}

void PlaceTitleButtons(const Ctx& c, std::vector<Placement>& out)
{
    int width = c.in.clientWidth;
    if (width <= 0)
        width = WindowSize(c.in.deviceType, c.in.dpi, c.Bitmap(SkinBitmap(c.in.deviceType, c.in.dpi))).cx;
    const LayoutSize a = c.Bitmap(res::MINIMIZE_PRESSED_BITMAPS[c.band]);
    const LayoutSize b = c.Bitmap(res::CLOSE_PRESSED_BITMAPS[c.band]);
    Add(out, IDC_CLOSE, width - b.cx, 0, b.cx, b.cy);
    Add(out, IDC_MINIMIZE, width - b.cx - a.cx, 0, a.cx, a.cy);
    Add(out, IDC_SETUP, width - b.cx - 2 * a.cx, 0, a.cx, a.cy);
    const BandInts& x = c.in.langId == LANG_CHINESE ? HIGH_MIX_X_2052 : HIGH_MIX_X_OTHER;
    Add(out, IDC_HIGH_MIX_CHECK, x[c.band], HIGH_MIX_Y[c.band], c.S(10), c.S(10));
}

void PlaceInputRowTitle(const Ctx& c, std::vector<Placement>& out)
{
    const auto& p = INPUT_ROW_TITLE_PLACE[c.band];
    Add(out, IDC_INPUT_ROW_TITLE, p[0], p[1], p[2], c.S(16));
}

void PlaceCrossover(const Ctx& c, std::vector<Placement>& out)
{
    const int w = XOVER_W[c.band];
    const int comboH = XOVER_COMBO_H[c.band];
    for (const auto& [x, type, freq, slope] :
         {std::array<int, 4>{XOVER_LEFT_X[c.band], IDC_HPF_TYPE, IDC_HPF_FREQ, IDC_HPF_SLOPE},
          std::array<int, 4>{XOVER_RIGHT_X[c.band], IDC_LPF_TYPE, IDC_LPF_FREQ, IDC_LPF_SLOPE}}) {
        Add(out, type, x, XOVER_TYPE_Y[c.band], w, comboH);
        Add(out, freq, x, XOVER_FREQ_Y[c.band], w, XOVER_FREQ_H[c.band]);
        Add(out, slope, x, XOVER_SLOPE_Y[c.band], w, comboH);
    }
}

void PlaceInputSourceCombo(const Ctx& c, std::vector<Placement>& out)
{
    const auto& p = SOURCE_COMBO_PLACE[c.band];
    Add(out, IDC_INPUT_SOURCE, p[0], p[1], p[2], p[3]);
}

// The two link indicators, both as large as the link-type picture, stand in
// the title strip just left of the model name: TCP state first, then the
// link type, centred on the strip's height.
void PlaceLinkIndicators(const Ctx& c, std::vector<Placement>& out)
{
    const LayoutSize s = c.Bitmap(res::LINK_TYPE_TCP_BITMAPS[c.band]);
    const int gap = c.S(6);
    const int linkTypeX = MODEL_NAME_X_W[c.band][0] - gap - s.cx;
    const int y = (DialogTitleHeight(c.in.dpi) - s.cy) / 2;
    Add(out, IDC_NET_STATE_ICON, linkTypeX - gap - s.cx, y, s.cx, s.cy);
    Add(out, IDC_LINK_TYPE_ICON, linkTypeX, y, s.cx, s.cy);
}

void PlaceToolButtons(const Ctx& c, std::vector<Placement>& out)
{
    const int x0 = TOOL_X0[c.band];
    const int narrow = TOOL_NARROW_W[c.band];
    const int wide = TOOL_WIDE_W[c.band];
    const int x1 = x0 + narrow + TOOL_GAP[c.band];
    const auto& row = TOOL_ROW_Y[c.band];
    const int h = c.FixedOrScaled(TOOL_H, 24);
    // A type outside 0..4 follows the firmware date alone.
    const bool groupTools = c.in.firmwareDate > LAST_FIRMWARE_WITHOUT_GROUP_TOOLS ||
                            c.in.deviceType == DEVICE_12CH_TYPE || c.in.deviceType == DEVICE_16CH_TYPE;
    if (groupTools) {
        Add(out, IDC_PRESET_MANAGER, x0, row[0], wide, h);
        Add(out, IDC_INPUT_VOL, x0, row[1], narrow, h);
        Add(out, IDC_DELAY_CALC, x0, row[2], narrow, h);
    } else {
        Add(out, IDC_INPUT_VOL, x0, row[0], wide, h);
        Add(out, IDC_PRESET_MANAGER, x0, row[1], wide, h);
        Add(out, IDC_DELAY_CALC, x0, row[2], wide, h);
    }
    Add(out, IDC_SUB_SETUP, x1, row[1], narrow, h);
    Add(out, IDC_DELAY_GROUP, x1, row[2], narrow, h);
}

void PlaceChannelButtons(const Ctx& c, std::vector<Placement>& out)
{
    const auto& xs = CHANNEL_BUTTON_X[c.type][c.band];
    for (size_t k = 0; k < res::CHANNEL_BUTTON_IDS.size(); ++k)
        Add(out, res::CHANNEL_BUTTON_IDS[k], xs[k], CHANNEL_BUTTON_Y[c.band], CHANNEL_BUTTON_W[c.band][c.type], c.S(24));
}

void PlaceRoutingCells(const Ctx& c, std::vector<Placement>& out)
{
    const auto& g = ROUTING_GRID[c.band][c.type];
    const int pitch = STRIP_PITCH[c.band][c.type];
    const int side = c.S(ROUTING_SIZES[0]);
    const auto& order = ROUTING_ROW_ORDER[c.type];
    for (int o = 0; o < ROUTING_OUTPUTS_PLACED[c.type]; ++o)
        for (size_t r = 0; r < order.size() && order[r] >= 0; ++r)
            Add(out, res::ROUTING_CELL_IDS[Index(o)][Index(order[r])], g[0] + o * pitch, g[1] + static_cast<int>(r) * g[2],
                side, side);
}

void PlaceRoutingLabels(const Ctx& c, std::vector<Placement>& out)
{
    const auto& g = ROUTING_GRID[c.band][c.type];
    const int pitch = STRIP_PITCH[c.band][c.type];
    const int w = c.S(c.type == DEVICE_12CH_TYPE ? ROUTING_SIZES[2] : ROUTING_SIZES[1]);
    const int h = c.S(ROUTING_SIZES[3]);
    const auto& order = ROUTING_ROW_ORDER[c.type];
    // The 16-output type names the rows once, in one column left of the cells.
    const int outputs = c.type == DEVICE_16CH_TYPE ? 1 : ROUTING_OUTPUTS_PLACED[c.type];
    for (int o = 0; o < outputs; ++o)
        for (size_t r = 0; r < order.size() && order[r] >= 0; ++r)
            Add(out, res::ROUTING_LABEL_IDS[Index(o)][Index(order[r])], g[3] + o * pitch, g[4] + static_cast<int>(r) * g[2],
                w, h);
}

void PlaceBridgeButtons(const Ctx& c, std::vector<Placement>& out)
{
    const int pitch = STRIP_PITCH[c.band][c.type];
    for (size_t p = 0; p < res::BRIDGE_BUTTON_IDS.size(); ++p)
        Add(out, res::BRIDGE_BUTTON_IDS[p], BRIDGE_X0[c.band][c.type] + static_cast<int>(p) * 2 * pitch, BRIDGE_Y[c.band],
            BRIDGE_W[c.band][c.type], BRIDGE_H[c.band]);
}

// The skin's graph panel at a band, as the skin generator draws it, frame
// lines included: {left, top, right, bottom}, right and bottom exclusive. It
// starts below the top row's captions, whose rectangles reach under the
// title strip at 96 dpi, and for 16 outputs ends below the last of the
// curve buttons (curveHeight high), which reach lower than it would.
std::array<int, 4> GraphPanel(size_t band, size_t type, int curveHeight)
{
    static constexpr BandInts BAND_DPI = {96, 120, 144, 168, 192};
    const auto skin = [&](int v) { return ScaleByDpi(v, BAND_DPI[band]); };
    const int pad = skin(8);
    const int top = std::max(DIALOG_TITLE_HEIGHT[band] + pad, TOP_ROW_Y[band] + TOP_ROW_LABEL_H + 1);
    int bottom = EQ_NUMBER_Y[band] - skin(6) - pad;
    if (type == DEVICE_16CH_TYPE)
        bottom = std::max(bottom, CURVE_Y0[band][1] + 15 * CURVE_STEP[band][type] + curveHeight + 2);
    return {pad, top, TOOL_X0[band] - 2 * pad, bottom};
}

// The first window pixel that a skin stretched from `from` to `to` pixels
// takes from skin pixel s or beyond: a stretch gives each window pixel the
// skin pixel under its centre.
int FirstStretched(int s, int from, int to) { return (2 * s * to + from - 1) / (2 * from); }

void PlaceCurveButtons(const Ctx& c, std::vector<Placement>& out)
{
    // The graph fills the skin's graph panel up to its column of curve
    // buttons, one fill pixel inside the panel's frame. The skin draws that
    // panel from these same tables at the band's own DPI; the smaller types'
    // 192-dpi skin is their 96-dpi one stretched, and so is its panel.
    static constexpr BandInts BAND_DPI = {96, 120, 144, 168, 192};
    const int right = CURVE_X[c.band] - ScaleByDpi(8, BAND_DPI[c.band]);
    const bool stretched = c.in.deviceType != DEVICE_16CH_TYPE && c.band == Index(BANDS - 1);
    const LayoutSize curve = c.Bitmap(res::CURVE_SHOWN_BITMAPS[0][c.band]);
    if (!stretched) {
        const auto p = GraphPanel(c.band, c.type, curve.cy);
        Add(out, IDC_SPECTRUM, p[0] + 2, p[1] + 2, right - p[0] - 2, p[3] - 2 - (p[1] + 2));
    } else {
        const auto p = GraphPanel(0, c.type, curve.cy);
        const int w0 = SKIN_SIZE[0][0], h0 = SKIN_SIZE[0][1];
        const int w = STRETCHED_WINDOW_SIZE[0], h = STRETCHED_WINDOW_SIZE[1];
        const int left = FirstStretched(p[0] + 1, w0, w) + 1;
        const int top = FirstStretched(p[1] + 1, h0, h) + 1;
        const int bottom = FirstStretched(p[3] - 1, h0, h) - 1;
        Add(out, IDC_SPECTRUM, left, top, right - left, bottom - top);
    }
    const LayoutSize& s = curve;
    const int y0 = CURVE_Y0[c.band][c.type == DEVICE_16CH_TYPE ? 1 : 0];
    const int step = CURVE_STEP[c.band][c.type];
    for (size_t k = 0; k < res::CURVE_BUTTON_IDS.size(); ++k)
        Add(out, res::CURVE_BUTTON_IDS[k], CURVE_X[c.band], y0 + static_cast<int>(k) * step, s.cx, s.cy);
}

void PlaceStatusLabels(const Ctx& c, std::vector<Placement>& out)
{
    const size_t b = c.band;
    const int cw = FILTER_CAPTION_SIZE[b][0];
    const int ch = FILTER_CAPTION_SIZE[b][1];
    Add(out, IDC_HPF_TITLE, HPF_TITLE_X[b], FILTER_TITLE_Y[b], cw, ch);
    Add(out, IDC_LPF_TITLE, LPF_TITLE_X[b], FILTER_TITLE_Y[b], cw, ch);
    Add(out, IDC_FILTER_TYPE_CAPTION, FILTER_CAPTION_X[b], FILTER_CAPTION_Y[b][0], cw, ch);
    Add(out, IDC_FILTER_FREQ_CAPTION, FILTER_CAPTION_X[b], FILTER_CAPTION_Y[b][1], cw, ch);
    Add(out, IDC_FILTER_SLOPE_CAPTION, FILTER_CAPTION_X[b], FILTER_CAPTION_Y[b][2], cw, ch);
    const int top = TOP_ROW_Y[b];
    Add(out, IDC_MODEL_NAME, MODEL_NAME_X_W[b][0], top, MODEL_NAME_X_W[b][1], TOP_ROW_LABEL_H);
    Add(out, IDC_CONNECTION_TEXT, CONNECTION_TEXT_X[b], top, 0, 0, Move::PositionOnly);
    Add(out, IDC_SOURCE_CAPTION, SOURCE_CAPTION_X_W[b][0], top, SOURCE_CAPTION_X_W[b][1], TOP_ROW_LABEL_H);
    const BandInts& mixX = c.in.langId == LANG_CHINESE ? HIGH_MIX_LABEL_X_2052 : HIGH_MIX_LABEL_X_OTHER;
    Add(out, IDC_HIGH_MIX_LABEL, mixX[b], top, 0, 0, Move::PositionOnly);
    Add(out, IDC_PRESET_LABEL, PRESET_LABEL_X[b], top, 0, 0, Move::PositionOnly);
}

// Row captions start at the window's left edge, or inside the left border
// of the strips' panel; each caption line is as high as an entry row.
int CaptionLeft(const Ctx& c) { return c.S(3); }
int StripCaptionLeft(const Ctx& c) { return c.S(8); }
int CaptionHeight(const Ctx& c) { return c.S(16); }

// A caption from x, vertically centred on a row [y, y + h) and no higher
// than it, as wide as the room up to `right`.
void AddRowCaption(const Ctx& c, std::vector<Placement>& out, int id, int x, int y, int h, int right)
{
    const int ch = std::min(CaptionHeight(c), h);
    Add(out, id, x, y + (h - ch) / 2, std::max(0, right - x), ch);
}

// Room the routing grid leaves left of the strips, up to the well the skin
// draws around the first output's cells (or the 16-output label column).
int RoutingLeftEdge(const Ctx& c)
{
    const auto& g = ROUTING_GRID[c.band][c.type];
    const int left = c.type == DEVICE_16CH_TYPE ? std::min(g[0], g[3]) : g[0];
    return left - c.S(3);
}

void PlaceCaptions(const Ctx& c, std::vector<Placement>& out)
{
    const size_t b = c.band;
    const int ch = CaptionHeight(c);
    // Equaliser rows: left of the grid's panel, whose border the skin draws
    // 4 pixels (at 96 dpi) left of the first column.
    const int gridRight = EQ_GRID_X0[b] - c.S(4) - c.S(3);
    const int rowH = c.S(16);
    // The band numbers' row reaches a pixel into the frequency row at some
    // bands; its caption stops short of it.
    const int numberRowH = std::min(rowH, EQ_FREQ_Y[b] - EQ_NUMBER_Y[b]);
    AddRowCaption(c, out, IDC_ID_CAPTION, CaptionLeft(c), EQ_NUMBER_Y[b], numberRowH, gridRight);
    AddRowCaption(c, out, IDC_FREQ_CAPTION, CaptionLeft(c), EQ_FREQ_Y[b], rowH, gridRight);
    AddRowCaption(c, out, IDC_Q_CAPTION, CaptionLeft(c), EQ_Q_Y[b], rowH, gridRight);
    AddRowCaption(c, out, IDC_GAIN_CAPTION, CaptionLeft(c), EQ_GAIN_Y[b], rowH, gridRight);
    // The slider scale: +15 dB at the top of the track, 0 in its middle,
    // -15 dB at its bottom.
    const int trackY = BAND_SLIDER_PLACE[b][1];
    const int trackH = c.Bitmap(res::BAND_SLIDER_TRACK_BITMAPS[b]).cy;
    const int x = CaptionLeft(c);
    Add(out, IDC_SCALE_TOP, x, trackY, gridRight - x, ch);
    Add(out, IDC_SCALE_MIDDLE, x, trackY + (trackH - ch) / 2, gridRight - x, ch);
    Add(out, IDC_SCALE_BOTTOM, x, trackY + trackH - ch, gridRight - x, ch);
    const int resetH = c.Bitmap(res::BAND_FLAT_BITMAPS[b]).cy;
    AddRowCaption(c, out, IDC_BYPASS_CAPTION, CaptionLeft(c), BAND_RESET_Y[b], resetH, gridRight);
    // Strip rows of the type.
    const int stripX = StripCaptionLeft(c);
    AddRowCaption(c, out, IDC_BTL_CAPTION, stripX, BRIDGE_Y[b], BRIDGE_H[b], BRIDGE_X0[b][c.type] - c.S(4));
    AddRowCaption(c, out, IDC_LINK_CAPTION, stripX, LINK_Y[b][c.type], c.S(16), RoutingLeftEdge(c) - c.S(4));
    // Master volume: above its box, across the whole room between the
    // equaliser buttons and the right edge of the tool panel (its text is
    // centred, which puts it over the box to within a few pixels).
    int width = c.in.clientWidth;
    if (width <= 0)
        width = WindowSize(c.in.deviceType, c.in.dpi, c.Bitmap(SkinBitmap(c.in.deviceType, c.in.dpi))).cx;
    const int left = EQ_BUTTON_X[b] + EQ_BUTTON_W[b] + c.S(4);
    const int right = width - c.S(10);
    Add(out, IDC_MASTER_CAPTION, left, MASTER_EDIT_PLACE[b][1] - ch - c.S(2), right - left, ch);
}

}  // namespace

bool LinkCaptionFits(int deviceType, int dpi)
{
    const LayoutInput in{deviceType, dpi, 1033, 0, {}, 0};
    const Ctx c{in, Index(DpiBand(dpi)), Index(LayoutType(deviceType))};
    // Room for a short word in the label font.
    return RoutingLeftEdge(c) - c.S(4) - StripCaptionLeft(c) >= c.S(30);
}

int DpiBand(int dpi)
{
    if (dpi <= 109) return 0;
    if (dpi <= 131) return 1;
    if (dpi <= 157) return 2;
    if (dpi <= 187) return 3;
    return 4;
}

int ScaleByDpi(int v, int dpi) { return static_cast<int>(static_cast<long long>(v) * dpi / 96); }

int LayoutType(int deviceType) { return deviceType >= 0 && deviceType < TYPES ? deviceType : DEVICE_12CH_TYPE; }

int ChannelCount(int deviceType) { return CHANNELS[Index(LayoutType(deviceType))]; }

void PlaceGroup(LayoutGroup group, const LayoutInput& in, std::vector<Placement>& out)
{
    const Ctx c{in, Index(DpiBand(in.dpi)), Index(LayoutType(in.deviceType))};
    const size_t b = c.band;
    const size_t t = c.type;
    switch (group) {
    case LayoutGroup::MasterVolume: PlaceMasterVolume(c, out); break;
    case LayoutGroup::BandSliders: PlaceBandSliders(c, out); break;
    case LayoutGroup::EqGrid: PlaceEqGrid(c, out); break;
    case LayoutGroup::EqButtons: PlaceEqButtons(c, out); break;
    case LayoutGroup::TitleButtons: PlaceTitleButtons(c, out); break;
    case LayoutGroup::InputRowTitle: PlaceInputRowTitle(c, out); break;
    case LayoutGroup::Crossover: PlaceCrossover(c, out); break;
    case LayoutGroup::InputSourceCombo: PlaceInputSourceCombo(c, out); break;
    case LayoutGroup::LinkIndicators: PlaceLinkIndicators(c, out); break;
    case LayoutGroup::ToolButtons: PlaceToolButtons(c, out); break;
    case LayoutGroup::ChannelButtons: PlaceChannelButtons(c, out); break;
    case LayoutGroup::GainEdits: PlaceStrip(c, res::GAIN_EDIT_IDS, 0, GAIN_EDIT_Y[b][t], STRIP_BOX_W[b], c.S(16), out); break;
    case LayoutGroup::MuteButtons: PlaceStrip(c, res::MUTE_BUTTON_IDS, 0, MUTE_Y[b][t], MUTE_W[b], c.S(16), out); break;
    case LayoutGroup::PhaseButtons:
        PlaceStrip(c, res::PHASE_BUTTON_IDS, PHASE_DX[b][t], MUTE_Y[b][t], PHASE_W[b], c.S(16), out);
        break;
    case LayoutGroup::ChannelSliders: {
        const LayoutSize s = c.Bitmap(res::CHANNEL_SLIDER_TRACK_AFTER_BITMAPS[b]);
        PlaceStrip(c, res::LEVEL_SLIDER_IDS, LEVEL_SLIDER_DX[b][t], LEVEL_SLIDER_Y[b][t], s.cx, s.cy, out);
        break;
    }
    case LayoutGroup::DelayEdits: PlaceStrip(c, res::DELAY_EDIT_IDS, 0, DELAY_EDIT_Y[b][t], STRIP_BOX_W[b], c.S(16), out); break;
    case LayoutGroup::DelayLabels:
        PlaceStrip(c, res::DELAY_LABEL_IDS, DELAY_LABEL_DX[b][t], DELAY_LABEL_Y[b][t], c.S(24), c.S(12), out);
        break;
    case LayoutGroup::DelayUnitButtons:
        PlaceStrip(c, res::DELAY_UNIT_BUTTON_IDS, DELAY_UNIT_DX[b][t], DELAY_UNIT_Y[b][t], c.S(20), c.S(12), out);
        break;
    case LayoutGroup::RoutingCells: PlaceRoutingCells(c, out); break;
    case LayoutGroup::RoutingLabels: PlaceRoutingLabels(c, out); break;
    case LayoutGroup::BridgeButtons: PlaceBridgeButtons(c, out); break;
    case LayoutGroup::LinkButtons: PlaceStrip(c, res::LINK_BUTTON_IDS, 0, LINK_Y[b][t], STRIP_BOX_W[b], c.S(16), out); break;
    case LayoutGroup::CurveButtons: PlaceCurveButtons(c, out); break;
    case LayoutGroup::StatusLabels: PlaceStatusLabels(c, out); break;
    case LayoutGroup::Captions: PlaceCaptions(c, out); break;
    }
}

std::vector<Placement> PlaceAll(const LayoutInput& in)
{
    std::vector<Placement> out;
    out.reserve(1024);
    for (int g = 0; g < LAYOUT_GROUP_COUNT; ++g)
        PlaceGroup(static_cast<LayoutGroup>(g), in, out);
    return out;
}

int SkinBitmap(int deviceType, int dpi)
{
    return res::SKIN_BITMAPS[Index(LayoutType(deviceType))][Index(DpiBand(dpi))];
}

LayoutSize WindowSize(int deviceType, int dpi, LayoutSize skinBitmap)
{
    if (deviceType != DEVICE_16CH_TYPE && DpiBand(dpi) == 4)
        return {STRETCHED_WINDOW_SIZE[0], STRETCHED_WINDOW_SIZE[1]};
    return skinBitmap;
}

int EditFontHeight(int dpi)
{
    const size_t b = Index(DpiBand(dpi));
    return -(EDIT_FONT_HEIGHT[b] ? EDIT_FONT_HEIGHT[b] : ScaleByDpi(10, dpi));
}

int LabelFontHeight(int dpi) { return LABEL_FONT_HEIGHT[Index(DpiBand(dpi))]; }
int SmallLabelFontHeight(int dpi) { return SMALL_LABEL_FONT_HEIGHT[Index(DpiBand(dpi))]; }
int DialogTitleHeight(int dpi) { return DIALOG_TITLE_HEIGHT[Index(DpiBand(dpi))]; }

}  // namespace kestra
