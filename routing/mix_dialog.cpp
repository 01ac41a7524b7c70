/*
 * Computes the mix-level dialog from tables indexed by DPI band (0..4) and output class (0..3),
 * without touching any window. Inputs are placed through MIX_ROW_ORDERS, which maps display rows
 * to InputChannel numbers, while keyboard walking uses positions in MIX_NAV_ORDER, so row numbers
 * from the two are not interchangeable. LayOutMixDialog builds every control once. The edit
 * handlers then change one cell's level in the Model and return a MixCellView describing how to
 * redraw that cell.
 */
#include "routing/mix_dialog.h"

#include <algorithm>
#include <cstddef>

#include "channels/levels.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "routing/mix_levels.h"

namespace kestra {

// One order per output class, chosen by MixRowOrder, and only the first MixShownRows entries are
// displayed. For six outputs, order 3 shows 0,1,2,3,6,7,10,11: Hi.1-Hi.4, AUX1-AUX2 and Bluetooth,
// with no optical rows. AUX3 and AUX4 (14, 15) fall past the shown count in every order.
const std::array<std::array<int, 20>, 4> MIX_ROW_ORDERS = {{
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
    {0, 1, 2, 3, 4, 5, 12, 13, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19},
    {0, 1, 2, 3, 4, 5, 12, 13, 16, 17, 18, 19, 6, 7, 8, 9, 10, 11, 14, 15},
    {0, 1, 2, 3, 6, 7, 10, 11, 4, 5, 12, 13, 8, 9, 14, 15, 16, 17, 18, 19},
}};

namespace {

constexpr int TITLE_ID = IDC_MIX_TITLE;
// Same values as the InputSource enum, declared locally. 9 stands for no source, and 20 is one
// past the last MIX_NAV_ORDER position.
constexpr int SOURCE_HIGH = 1, SOURCE_AUX = 2, SOURCE_BT = 3, SOURCE_OPTICAL = 5, SOURCE_LOW = 7, SOURCE_COAXIAL = 8;
constexpr int NO_SOURCE = 9;
constexpr int NO_ROWS = 20;

size_t At(int i) { return static_cast<size_t>(i); }

// The size class of a type: 0 six outputs, 1 eight, 2 ten or twelve, 3 sixteen.
int OutputClass(int deviceType)
{
    switch (LayoutType(deviceType)) {
    case DEVICE_6CH: return 0;
    case DEVICE_8CH: return 1;
    case DEVICE_16CH: return 3;
    default: return 2;
    }
}

// Arguments are InputChannel indexes: 0-5, 12, 13 and 16-19 are high-level inputs, and IsAux also
// counts AUX3 and AUX4 (14, 15).
bool IsHigh(int input) { return input <= 5 || input == 12 || input == 13 || input >= 16; }
bool IsAux(int input) { return input == 6 || input == 7 || input == 14 || input == 15; }
bool IsOptical(int input) { return input == 8 || input == 9; }
bool IsBluetooth(int input) { return input == 10 || input == 11; }

// ---- Sizes, by band ------------------------------------------------------------

struct BandValues {
    int boxLeft, boxWidth, sliderLeft, headerLeft, headerWidth, rowLabelLeft, rowLabelDrop, thumbOffset;
    int headerFont, rowLabelFont;
};
constexpr std::array<BandValues, 5> BAND_VALUES = {{
    {77, 32, 110, 78, 92, 8, 2, 4, 14, 12},
    {84, 38, 122, 91, 100, 6, 3, 6, 16, 14},
    {120, 46, 167, 125, 122, 16, 4, 6, 18, 16},
    {130, 52, 184, 137, 140, 14, 6, 7, 20, 18},
    {160, 58, 220, 167, 160, 14, 6, 8, 22, 20},
}};

// By band and output class (6 and 8 outputs share one row; 10 and 12 differ
// only in the column pitch).
struct GridValues {
    int columnPitch, rowPitch, boxTop, headerTop, bandLead;
};
constexpr std::array<std::array<GridValues, 4>, 5> GRID_VALUES = {{
    {{{161, 54, 94, 49, 19}, {161, 54, 94, 49, 19}, {127, 47, 82, 44, 15}, {96, 38, 76, 43, 11}}},
    {{{185, 71, 105, 53, 25}, {185, 71, 105, 53, 25}, {143, 61, 98, 53, 20}, {115, 49, 97, 56, 15}}},
    {{{230, 87, 125, 64, 32}, {230, 87, 125, 64, 32}, {180, 75, 116, 64, 23}, {144, 60, 115, 66, 18}}},
    {{{277, 99, 141, 72, 35}, {277, 99, 141, 72, 35}, {217, 85, 132, 71, 28}, {162, 68, 133, 76, 20}}},
    {{{297, 114, 173, 89, 41}, {297, 114, 173, 89, 41}, {234, 98, 161, 87, 33}, {194, 79, 153, 88, 24}}},
}};
// The 12-output pitch where the 10-output one above does not hold.
constexpr std::array<int, 5> TWELVE_COLUMN_PITCH = {104, 119, 148, 179, 192};

// Client size by band: 6 outputs, 8 to 12, 16.
constexpr std::array<std::array<LayoutSize, 3>, 5> CLIENT_SIZES = {{
    {{{1006, 509}, {1328, 725}, {1621, 750}}},
    {{{1146, 648}, {1518, 932}, {1940, 966}}},
    {{{1438, 790}, {1898, 1139}, {2432, 1178}}},
    {{{1723, 898}, {2277, 1294}, {2736, 1338}}},
    {{{1872, 1045}, {2467, 1501}, {3265, 1553}}},
}};

constexpr std::array<LayoutSize, 5> STRIP_SIZES = {{{60, 20}, {76, 24}, {86, 28}, {100, 32}, {114, 36}}};
constexpr std::array<LayoutSize, 5> THUMB_SIZES = {{{7, 16}, {9, 18}, {10, 22}, {12, 24}, {12, 26}}};

// Band 0 on the 12-output type takes the class 2 entry {127, 47, 82, 44, 15}, then replaces the
// column pitch with 104.
GridValues Grid(int band, int deviceType)
{
    GridValues g = GRID_VALUES[At(band)][At(OutputClass(deviceType))];
    if (LayoutType(deviceType) == DEVICE_12CH) g.columnPitch = TWELVE_COLUMN_PITCH[At(band)];
    return g;
}

// ---- Rows ------------------------------------------------------------------------

struct RowSpan {
    int first = 0, last = -1;  // display rows, inclusive
};

// The display rows of an input group on a type: High, AUX, optical, Bluetooth.
enum class Group { High, Aux, Optical, Bluetooth };
// Each span matches the display rows MixDisplayRow gives for its class. On 16 outputs, Bluetooth
// takes rows 16-17, after the 12 high-level, two AUX and two optical rows.
RowSpan GroupRows(int deviceType, Group g)
{
    static constexpr std::array<std::array<RowSpan, 4>, 4> ROWS = {{
        {{{0, 3}, {4, 5}, {0, -1}, {6, 7}}},
        {{{0, 5}, {6, 7}, {8, 9}, {10, 11}}},
        {{{0, 7}, {8, 9}, {10, 11}, {12, 13}}},
        {{{0, 11}, {12, 13}, {14, 15}, {16, 17}}},
    }};
    return ROWS[At(OutputClass(deviceType))][At(static_cast<int>(g))];
}

// The row-label text of an input, by type and the source at opening.
int RowLabelString(int deviceType, int source, int input)
{
    const int type = LayoutType(deviceType);
    const bool tenOrTwelve = type == DEVICE_10CH || type == DEVICE_12CH;
    // These labels are found by adding input to IDS_IN_HL1, IDS_IN_LOW1 or IDS_IN_HI1, so each set
    // needs six consecutive ids. 8 and 16 outputs always take the HL set, and Low Level swaps in
    // the LOW set only on 10 or 12 outputs.
    if (input <= 5) {
        if (type == DEVICE_8CH || type == DEVICE_16CH) return IDS_IN_HL1 + input;
        if (tenOrTwelve && source == SOURCE_LOW) return IDS_IN_LOW1 + input;
        return IDS_IN_HI1 + input;
    }
    switch (input) {
    case 6: return IDS_IN_AUX1;
    case 7: return IDS_IN_AUX2;
    case 8: return source == SOURCE_COAXIAL ? IDS_IN_COA_L : IDS_IN_OPT_L;
    case 9: return source == SOURCE_COAXIAL ? IDS_IN_COA_R : IDS_IN_OPT_R;
    case 10: return IDS_IN_BT_L;
    case 11: return IDS_IN_BT_R;
    case 12: return IDS_IN_HI7;
    case 13: return IDS_IN_HI8;
    case 16: return IDS_IN_HI9;
    case 17: return IDS_IN_HI10;
    case 18: return IDS_IN_HI11;
    case 19: return IDS_IN_HI12;
    default: return 0;  // AUX3, AUX4: never shown
    }
}

// The first cell of a source: the box that takes the focus when it can.
int FirstInputOf(int source)
{
    switch (source) {
    case SOURCE_HIGH:
    case SOURCE_LOW: return 0;
    case SOURCE_AUX: return 6;
    case SOURCE_BT: return 10;
    case SOURCE_OPTICAL:
    case SOURCE_COAXIAL: return 8;
    default: return -1;
    }
}

// The cell of a box id, as (output, input).
std::optional<std::pair<int, int>> CellOf(const res::MixCellIds& ids, int id)
{
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        for (int b = 0; b < INPUT_COUNT; ++b)
            if (ids[At(o)][At(b)] == id) return std::pair{o, b};
    return std::nullopt;
}

int InputOfMask(uint32_t mask)
{
    // Accepts exactly one set bit, since mask & (mask - 1) clears the lowest one. 0x100 passes and
    // gives 8, while 0x300 fails. A single bit at or past INPUT_COUNT also gives -1.
    if (mask == 0 || (mask & (mask - 1)) != 0) return -1;
    for (int b = 0; b < INPUT_COUNT; ++b)
        if (mask == 1u << b) return b;
    return -1;
}

uint32_t MaskOf(int input) { return 1u << input; }

// Only the ids are filled; sliderPosition stays unset and text empty.
MixCellView CellView(int output, int input)
{
    MixCellView v;
    v.editId = res::MIX_EDIT_IDS[At(output)][At(input)];
    v.sliderId = res::MIX_SLIDER_IDS[At(output)][At(input)];
    return v;
}

}  // namespace

int MixRowOrder(int deviceType)
{
    // Class 0 (six outputs) uses order 3, and classes 1-3 use orders 0-2. MixShownRows gives 8,
    // 12, 14 or 18 rows by class.
    static constexpr std::array<int, 4> ORDER = {3, 0, 1, 2};
    return ORDER[At(OutputClass(deviceType))];
}

int MixShownRows(int deviceType)
{
    static constexpr std::array<int, 4> ROWS = {8, 12, 14, 18};
    return ROWS[At(OutputClass(deviceType))];
}

// Searches only the shown part of the order. On six outputs, input 8 (Opt-L) has no row and input
// 10 (BT-L) is row 6.
int MixDisplayRow(int deviceType, int input)
{
    const auto& order = MIX_ROW_ORDERS[At(MixRowOrder(deviceType))];
    for (int r = 0; r < MixShownRows(deviceType); ++r)
        if (order[At(r)] == input) return r;
    return -1;
}

// These are positions in MIX_NAV_ORDER, not display rows: 12-13 hold AUX1-AUX2, 16-17 the optical
// pair and 18-19 Bluetooth. Every other source starts at 0.
uint8_t FirstActiveRow(int source)
{
    switch (source) {
    case SOURCE_AUX: return 12;
    case SOURCE_BT: return 18;
    case SOURCE_OPTICAL:
    case SOURCE_COAXIAL: return 16;
    default: return 0;
    }
}

uint8_t LastActiveRow(int source, int deviceType)
{
    // High Level ends at Hi.4, Hi.6, Hi.8 or Hi.12 by class, and Low Level spans Hi.1-Hi.6. A
    // source without rows gives NO_ROWS.
    static constexpr std::array<uint8_t, 4> LAST_HIGH = {3, 5, 7, 11};
    switch (source) {
    case SOURCE_HIGH: return LAST_HIGH[At(OutputClass(deviceType))];
    case SOURCE_AUX: return 13;
    case SOURCE_BT: return 19;
    case SOURCE_OPTICAL:
    case SOURCE_COAXIAL: return 17;
    case SOURCE_LOW: return 5;
    default: return NO_ROWS;
    }
}

uint8_t LastChannelIndex(int deviceType) { return static_cast<uint8_t>(ChannelCount(deviceType) - 1); }

int GetRowLabelSource(int controlId, int source, int deviceType)
{
    // Only the first label row is searched, and a label's position in it is its InputChannel
    // index. Low Level and Coaxial take over labels only on the 12-output type.
    const auto& labels = res::MIX_ROW_LABEL_IDS[0];
    const auto it = std::find(labels.begin(), labels.end(), controlId);
    if (it == labels.end()) return NO_SOURCE;
    const int input = static_cast<int>(it - labels.begin());
    const bool twelve = LayoutType(deviceType) == DEVICE_12CH;
    if (input <= 5) return twelve && source == SOURCE_LOW ? SOURCE_LOW : SOURCE_HIGH;
    if (IsHigh(input)) return SOURCE_HIGH;
    if (input == 6 || input == 7) return SOURCE_AUX;
    if (IsOptical(input)) return twelve && source == SOURCE_COAXIAL ? SOURCE_COAXIAL : SOURCE_OPTICAL;
    if (IsBluetooth(input)) return SOURCE_BT;
    return NO_SOURCE;
}

bool MixCellShown(int deviceType, int output, int input)
{
    return output >= 0 && output <= LastChannelIndex(deviceType) && MixDisplayRow(deviceType, input) >= 0;
}

// Unlike MixSliderLit, Low Level and Coaxial enable cells only on the 12-output type, and AUX
// enables only AUX1-AUX2.
bool MixCellEnabled(int deviceType, int source, int input)
{
    const bool twelve = LayoutType(deviceType) == DEVICE_12CH;
    switch (source) {
    case SOURCE_HIGH: return IsHigh(input);
    case SOURCE_AUX: return input == 6 || input == 7;
    case SOURCE_BT: return IsBluetooth(input);
    case SOURCE_OPTICAL: return IsOptical(input);
    case SOURCE_LOW: return twelve && input <= 5;
    case SOURCE_COAXIAL: return twelve && IsOptical(input);
    default: return false;
    }
}

// Lighting depends on the source alone, so Coaxial and Low Level light their sliders on every
// type.
bool MixSliderLit(int source, int input)
{
    switch (source) {
    case SOURCE_HIGH: return IsHigh(input);
    case SOURCE_AUX: return IsAux(input);
    case SOURCE_BT: return IsBluetooth(input);
    case SOURCE_OPTICAL:
    case SOURCE_COAXIAL: return IsOptical(input);
    case SOURCE_LOW: return input <= 5;
    default: return false;
    }
}

MixSliderSkin MixSliderSkinOf(int band)
{
    const size_t b = At(std::clamp(band, 0, 4));
    return {res::MIX_SLIDER_PLAIN_BITMAPS[b], res::MIX_SLIDER_LIT_BITMAPS[b], res::MIX_SLIDER_THUMB_BITMAPS[b],
            STRIP_SIZES[b], THUMB_SIZES[b], BAND_VALUES[b].thumbOffset};
}

// Returns a pointer into places, which any later change to that vector can invalidate.
const MixPlace* MixDialogLayout::Find(int id) const
{
    for (const MixPlace& p : places)
        if (p.id == id) return &p;
    return nullptr;
}

MixDialogLayout LayOutMixDialog(const Model& m, const MixDialogInput& in)
{
    MixDialogLayout l;
    l.band = DpiBand(in.dpi);
    const BandValues& v = BAND_VALUES[At(l.band)];
    const GridValues g = Grid(l.band, in.deviceType);
    const int cls = OutputClass(in.deviceType);
    // Class 0 uses the first client-size column and class 3 the third; classes 1 and 2 share the
    // middle one.
    l.client = CLIENT_SIZES[At(l.band)][At(cls == 0 ? 0 : cls == 3 ? 2 : 1)];
    l.closeButton = {l.client.cx - in.closeBitmap.cx, 0, in.closeBitmap.cx, in.closeBitmap.cy};
    l.headerFont = v.headerFont;
    l.rowLabelFont = v.rowLabelFont;
    l.skin = MixSliderSkinOf(l.band);
    const int lastColumn = LastChannelIndex(in.deviceType);
    const int boxHeight = ScaleByDpi(16, in.dpi);

    // A header sits at headerLeft + o * columnPitch, so band 0 on 16 outputs puts output 2 at 78 +
    // 2 * 96 = 270.
    for (int o = 0; o < CHANNEL_COUNT; ++o) {
        MixPlace p;
        p.id = res::MIX_COLUMN_LABEL_IDS[At(o)];
        p.rect = {v.headerLeft + o * g.columnPitch, g.headerTop, v.headerWidth, boxHeight};
        p.shown = o <= lastColumn;
        l.places.push_back(p);
    }
    for (int b = 0; b < INPUT_COUNT; ++b) {
        MixPlace p;
        p.id = res::MIX_ROW_LABEL_IDS[0][At(b)];
        p.move = Move::PositionOnly;
        // A hidden label keeps the default rect. A shown one goes to its display row, sized by the
        // template through in.rowLabel.
        const int r = MixDisplayRow(in.deviceType, b);
        p.shown = r >= 0;
        if (p.shown) p.rect = {v.rowLabelLeft, g.boxTop + v.rowLabelDrop + r * g.rowPitch, in.rowLabel.cx, in.rowLabel.cy};
        p.stringId = RowLabelString(in.deviceType, in.source, b);
        l.places.push_back(p);
    }
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        for (int b = 0; b < INPUT_COUNT; ++b) {
            MixPlace p;
            p.id = res::MIX_EDIT_IDS[At(o)][At(b)];
            p.shown = MixCellShown(in.deviceType, o, b);
            const int r = MixDisplayRow(in.deviceType, b);
            // Hidden cells still get a rect, at row 0 through max(r, 0). In band 0 on six outputs,
            // output 1 at BT-L (row 6) lands at x 77 + 161 = 238, y 94 + 6 * 54 = 418.
            p.rect = {v.boxLeft + o * g.columnPitch, g.boxTop + std::max(r, 0) * g.rowPitch, v.boxWidth, boxHeight};
            p.enabled = p.shown && MixCellEnabled(in.deviceType, in.source, b);
            p.text = FormatMixLevel(m, o, MaskOf(b));
            l.places.push_back(p);
        }
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        for (int b = 0; b < INPUT_COUNT; ++b) {
            MixPlace p;
            p.id = res::MIX_SLIDER_IDS[At(o)][At(b)];
            p.shown = MixCellShown(in.deviceType, o, b);
            const int r = MixDisplayRow(in.deviceType, b);
            // The slider strip starts 2 above its entry box and takes its size from the band's
            // skin.
            p.rect = {v.sliderLeft + o * g.columnPitch, g.boxTop - 2 + std::max(r, 0) * g.rowPitch, l.skin.strip.cx,
                      l.skin.strip.cy};
            p.enabled = p.shown && MixCellEnabled(in.deviceType, in.source, b);
            p.lit = MixSliderLit(in.source, b);
            p.position = GetMixLevel(m, o, MaskOf(b));
            l.places.push_back(p);
        }
    // Only a box the user can see and type into takes the focus: a hidden
    // one would still send what is typed into it to the processor.
    const int first = FirstInputOf(in.source);
    if (first >= 0 && MixCellShown(in.deviceType, 0, first) && MixCellEnabled(in.deviceType, in.source, first))
        l.firstFocus = res::MIX_EDIT_IDS[0][At(first)];
    return l;
}

LayoutRect MixActiveBand(int deviceType, int dpi, int source, LayoutSize client)
{
    const int band = DpiBand(dpi);
    const int cls = OutputClass(deviceType);
    RowSpan rows;
    // Optical, Coaxial and any unlisted source take the optical rows. On six outputs, which have
    // no optical rows, they take the Bluetooth rows.
    switch (source) {
    case SOURCE_HIGH: rows = GroupRows(deviceType, Group::High); break;
    case SOURCE_AUX: rows = GroupRows(deviceType, Group::Aux); break;
    case SOURCE_BT: rows = GroupRows(deviceType, Group::Bluetooth); break;
    case SOURCE_LOW: rows = {0, 5}; break;
    default: rows = GroupRows(deviceType, cls == 0 ? Group::Bluetooth : Group::Optical); break;
    }
    // Low Level on a 6- or 8-output type takes the rows of 10 and 12 outputs.
    const GridValues g = source == SOURCE_LOW && cls <= 1 ? Grid(band, DEVICE_10CH) : Grid(band, deviceType);
    // For band 0, 16 outputs and AUX (rows 12-13) with grid {96, 38, 76, 43, 11}: top = 76 - 11 +
    // 12 * 38 = 521, bottom = 65 + 14 * 38 = 597. That gives a band 76 high, starting 1 in from
    // the left edge.
    const int top = g.boxTop - g.bandLead + rows.first * g.rowPitch;
    int bottom = g.boxTop - g.bandLead + (rows.last + 1) * g.rowPitch;
    if (band == 2 && cls == 2) bottom -= 5;
    if (source == SOURCE_BT) {
        if ((band == 0 && cls == 2) || ((band == 1 || band == 3) && cls <= 2)) bottom -= 1;
        if ((band == 1 || band == 4) && cls == 3) bottom += 1;
    }
    // Where the rows reach the dialog's foot the band stops above the frame.
    bottom = std::min(bottom, client.cy - 1);
    return {1, top, client.cx - 2, bottom - top};
}

MixStaticColour MixDialogStaticColour(int controlId, bool enabled, int source, int deviceType)
{
    // A disabled static is grey over opaque black, whatever its source.
    if (!enabled) return {MIX_GREY_TEXT_COLOUR, true};
    const int lights = GetRowLabelSource(controlId, source, deviceType);
    const bool lightable = lights == SOURCE_HIGH || lights == SOURCE_AUX || lights == SOURCE_BT ||
                           lights == SOURCE_OPTICAL || lights == SOURCE_LOW || lights == SOURCE_COAXIAL;
    // White only when the label's source is the one playing. Otherwise the title gets its own
    // colour and every other static grey, both transparent.
    if (lightable && lights == source) return {MIX_LIT_TEXT_COLOUR, false};
    return {controlId == TITLE_ID ? MIX_TITLE_TEXT_COLOUR : MIX_GREY_TEXT_COLOUR, false};
}

bool IsMixCell(int output, uint32_t mask)
{
    const int input = InputOfMask(mask);
    // AUX3 and AUX4 have no editable cells, and a mask with several bits names none.
    return output >= 0 && output < CHANNEL_COUNT && input >= 0 && input != 14 && input != 15;
}

std::optional<MixCellView> MixLevelStepped(const Model& m, int output, uint32_t mask)
{
    if (!IsMixCell(output, mask)) return std::nullopt;
    MixCellView v = CellView(output, InputOfMask(mask));
    // Nothing is written; the view is rebuilt from the level already stored.
    v.sliderPosition = GetMixLevel(m, output, mask);
    v.text = FormatMixLevel(m, output, mask);
    return v;
}

std::optional<MixCellView> MixLevelCommitted(Model& m, int output, uint32_t mask, const std::string& text)
{
    if (!IsMixCell(output, mask)) return std::nullopt;
    MixCellView v = CellView(output, InputOfMask(mask));
    // A text over three characters is not examined (every level 1 to 60 shows
    // that long), yet the cell is redrawn whole from the stored level, slider too.
    const bool stored = ParseLevelText(m, text, output, static_cast<int>(mask)) == 1;
    // A short text the parser rejects leaves sliderPosition unset, so the slider stays put. The
    // text is always reread from the Model, which restores the stored level.
    if (stored || text.size() > 3) v.sliderPosition = GetMixLevel(m, output, mask);
    v.text = FormatMixLevel(m, output, mask);
    v.selectAll = true;
    return v;
}

std::optional<MixCellView> MixSliderMoved(Model& m, int sliderId, int position)
{
    const auto cell = CellOf(res::MIX_SLIDER_IDS, sliderId);
    if (!cell || !IsMixCell(cell->first, MaskOf(cell->second))) return std::nullopt;
    const auto [o, b] = *cell;
    // Clamped to 0..MIX_LEVEL_OFF before storing. sliderPosition stays unset because the slider
    // already shows it, and the text is read back from the Model.
    SetMixLevel(m, o, MaskOf(b), std::clamp(position, 0, MIX_LEVEL_OFF));
    MixCellView v = CellView(o, b);
    v.text = FormatMixLevel(m, o, MaskOf(b));
    return v;
}

std::optional<int> MixNavigationTarget(int key, int focusedId, int source, int deviceType)
{
    constexpr int KEY_PRIOR = 0x21, KEY_NEXT = 0x22, KEY_LEFT = 0x25, KEY_RIGHT = 0x27;
    // Virtual-key codes for Page Up, Page Down, Left and Right; any other key gives nullopt.
    if (key != KEY_PRIOR && key != KEY_NEXT && key != KEY_LEFT && key != KEY_RIGHT) return std::nullopt;
    // Both bounds come from the one source the caller read: a source without
    // rows has none to walk.
    const int first = FirstActiveRow(source);
    const int last = LastActiveRow(source, deviceType);
    if (last >= NO_ROWS) return std::nullopt;
    const int lastOutput = LastChannelIndex(deviceType);
    const auto cell = CellOf(res::MIX_EDIT_IDS, focusedId);
    if (!cell || cell->first > lastOutput) return std::nullopt;
    int o = cell->first;
    // Finds the focused input's position in MIX_NAV_ORDER within the source's span. An unknown
    // box, a hidden column or an input outside the span gives nullopt.
    int r = first;
    while (r <= last && MIX_NAV_ORDER[At(r)] != cell->second) ++r;
    if (r > last) return std::nullopt;
    switch (key) {
    // Columns wrap over 0..lastOutput and rows over first..last. On 16 outputs with High Level,
    // Page Down moves from Hi.8 (position 7) to Hi.9, and from Hi.12 (position 11) back to Hi.1.
    case KEY_RIGHT: o = o == lastOutput ? 0 : o + 1; break;
    case KEY_LEFT: o = o == 0 ? lastOutput : o - 1; break;
    case KEY_NEXT: r = r == last ? first : r + 1; break;
    default: r = r == first ? last : r - 1; break;
    }
    return res::MIX_EDIT_IDS[At(o)][At(MIX_NAV_ORDER[At(r)])];
}

}  // namespace kestra
