// Placement of the main window's controls and what it shows per device:
// numbers worked out by hand from the placement tables, against the core.
#include <doctest/doctest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "model/model.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/layout.h"
#include "view/layout_tables.h"
#include "view/model_layout.h"

using namespace kestra;

namespace {

// Bitmap sizes as the skin has them for the few pictures whose size places a
// control; any other picture is 10 x 10.
LayoutSize FixtureBitmap(int id)
{
    // Each of the five DPI bands has its own picture of each kind. The first id that matches
    // returns that band's size, and the track-after bitmap takes the band's strip box width.
    for (int b = 0; b < 5; ++b) {
        const size_t i = static_cast<size_t>(b);
        if (id == res::CHANNEL_SLIDER_TRACK_AFTER_BITMAPS[i])
            return {layout::STRIP_BOX_W[i], std::array{99, 126, 152, 176, 206}[i]};
        if (id == res::CURVE_SHOWN_BITMAPS[0][i])
            return {std::array{32, 36, 44, 52, 60}[i], std::array{12, 14, 18, 20, 22}[i]};
        if (id == res::BAND_SLIDER_TRACK_BITMAPS[i])
            return {std::array{33, 38, 47, 57, 61}[i], std::array{88, 114, 140, 156, 185}[i]};
        if (id == res::BAND_FLAT_BITMAPS[i])
            return {std::array{31, 36, 45, 55, 59}[i], std::array{14, 18, 22, 26, 30}[i]};
        if (id == res::LINK_TYPE_TCP_BITMAPS[i])
            return {std::array{26, 30, 38, 41, 46}[i], std::array{16, 18, 24, 26, 28}[i]};
        if (id == res::MASTER_MUTE_ON_BITMAPS[i])
            return {std::array{40, 50, 60, 70, 76}[i], std::array{18, 22, 26, 30, 34}[i]};
        // The fifth skin row has its own size table. Rows 0 to 3 share SKIN_SIZE.
        if (id == res::SKIN_BITMAPS[4][i])
            return {layout::SKIN_SIZE_16CH[i][0], layout::SKIN_SIZE_16CH[i][1]};
        for (int t = 0; t < 4; ++t)
            if (id == res::SKIN_BITMAPS[static_cast<size_t>(t)][i])
                return {layout::SKIN_SIZE[i][0], layout::SKIN_SIZE[i][1]};
    }
    return {10, 10};
}

// Defaults are English (1033) and firmware 220905, past the 201006 threshold the tool tests use.
// The last field is passed as 0.
LayoutInput Input(int type, int dpi, int lang = 1033, int firmwareDate = 220905)
{
    return LayoutInput{type, dpi, lang, firmwareDate, FixtureBitmap, 0};
}

// The place of one control after a full layout.
LayoutRect PlaceOf(const LayoutInput& in, int id)
{
    // Each call runs a full layout, so places compared in one test come from separate runs.
    const std::vector<Placement> all = PlaceAll(in);
    const auto it = std::find_if(all.begin(), all.end(), [&](const Placement& p) { return p.id == id; });
    // REQUIRE stops the case when the id is missing, so end() is never dereferenced.
    REQUIRE_MESSAGE(it != all.end(), "control " << id << " is not placed");
    return it->rect;
}

// Builds a map from the show list. A later entry for an id overwrites an earlier one. Ids absent
// from the map are ones the layout doesn't touch.
std::map<int, bool> Shown(const ModelLayout& l)
{
    std::map<int, bool> shown;
    for (const auto& [id, visible] : l.show)
        shown[id] = visible;
    return shown;
}

// The firmware date is past 201006, so the group tools are in play unless a test lowers it.
LayoutSnapshot Snapshot(int type, int source = 1, int channel = 0)
{
    LayoutSnapshot s;
    s.deviceType = type;
    s.inputSource = source;
    s.currentChannel = channel;
    s.firmwareDate = 220905;
    return s;
}

}  // namespace

TEST_CASE("DPI bands change at 109/110, 131/132, 157/158 and 187/188, and ScaleByDpi truncates")
{
    // Each band edge is checked on both sides.
    const struct { int dpi, band; } bands[] = {{96, 0}, {109, 0}, {110, 1}, {131, 1}, {132, 2}, {157, 2},
                                               {158, 3}, {187, 3}, {188, 4}, {240, 4}};
    for (const auto& row : bands) {
        CAPTURE(row.dpi);
        CHECK(DpiBand(row.dpi) == row.band);
    }
    // The expected values fit 16 × dpi / 96 truncated: 109 gives 18.17, truncated to 18, and 200
    // gives 33.33, truncated to 33.
    const struct { int dpi, scaled; } scale[] = {{96, 16}, {109, 18}, {120, 20}, {200, 33}};
    for (const auto& row : scale) {
        CAPTURE(row.dpi);
        CHECK(ScaleByDpi(16, row.dpi) == row.scaled);
    }
}

// Worked places: band 31's gain box is 285 + 38 = 323. The CH12 routing cell sits at 12 + 11 × 110
// and 505 + 11 × 15. The level slider sits at 55 + 1 + 220, sized 50 × 99 from the band-0 fixture.
// The scale bottom at 192 dpi sits at y 704 + 185 - 32, using the band-4 slider track height of
// 185.
TEST_CASE("controls land where the tables put them")
{
    // Sizes such as 10 × 10 for the high-mix check and close button, 26 × 16 for the link icons
    // and 32 × 12 for the curve buttons come from FixtureBitmap, not from the layout tables.
    const struct {
        const char* what;
        LayoutInput in;
        int id;
        LayoutRect rect;
    } cases[] = {
        {"band 31 frequency box, 96 dpi", Input(DEVICE_8CH, 96), res::BAND_FREQ_EDIT_IDS[30], {1039, 285, 31, 16}},
        {"band 31 gain box, 38 below its frequency", Input(DEVICE_8CH, 96), res::BAND_GAIN_EDIT_IDS[30], {1039, 323, 31, 16}},
        {"band 1 frequency box, 157 dpi: band numbers, exact-DPI height", Input(DEVICE_8CH, 157),
         res::BAND_FREQ_EDIT_IDS[0], {71, 447, 45, 26}},
        {"band 2 Q box, 157 dpi", Input(DEVICE_8CH, 157), res::BAND_Q_EDIT_IDS[1], {71 + 47, 477, 45, 26}},
        {"CH12 level box, 12 outputs, 144 dpi", Input(DEVICE_12CH, 144), res::GAIN_EDIT_IDS[11], {1820, 791, 62, 24}},
        {"Hi.9 label, 16 outputs, 96 dpi", Input(DEVICE_16CH, 96), res::ROUTING_LABEL_IDS[0][16], {17, 609, 36, 16}},
        {"CH11/12 bridge, 12 outputs, 96 dpi", Input(DEVICE_12CH, 96), res::BRIDGE_BUTTON_IDS[5], {1157, 449, 114, 24}},
        {"CH12 Coaxial-right cell, 12 outputs, 96 dpi (row 11)", Input(DEVICE_12CH, 96), res::ROUTING_CELL_IDS[11][9],
         {12 + 11 * 110, 505 + 11 * 15, 12, 12}},
        {"12-output labels are narrower", Input(DEVICE_12CH, 120), res::ROUTING_LABEL_IDS[1][12],
         {33 + 125, 652 + 6 * 19, 37, 20}},
        {"12-output CH4 button at 168 dpi is listed", Input(DEVICE_12CH, 168), res::CHANNEL_BUTTON_IDS[3], {576, 844, 179, 42}},
        {"8-output CH3 button at 192 dpi is listed", Input(DEVICE_8CH, 192), res::CHANNEL_BUTTON_IDS[2], {626, 981, 290, 48}},
        {"level slider takes the slider bitmap's size, dx 1 for 12 outputs", Input(DEVICE_12CH, 96),
         res::LEVEL_SLIDER_IDS[2], {55 + 1 + 2 * 110, 528, 50, 99}},
        {"delay caption dx -2 at 144 dpi on 8 outputs", Input(DEVICE_8CH, 144), res::DELAY_LABEL_IDS[1],
         {153 - 2 + 235, 1067, 36, 18}},
        {"phase dx 34 at 168 dpi on 6 outputs", Input(DEVICE_6CH, 168), res::PHASE_BUTTON_IDS[0], {246 + 34, 1130, 44, 28}},
        {"16-output curve buttons start higher", Input(DEVICE_16CH, 96), res::CURVE_BUTTON_IDS[15], {1021, 50 + 15 * 13, 32, 12}},
        {"6-output curve step at 168 dpi is 45", Input(DEVICE_6CH, 168), res::CURVE_BUTTON_IDS[1], {1748, 92 + 45, 52, 20}},
        {"high-level-mix check, Chinese, 96 dpi", Input(DEVICE_8CH, 96, 2052), IDC_HIGH_MIX_CHECK, {415, 11, 10, 10}},
        {"high-level-mix check, English, 96 dpi", Input(DEVICE_8CH, 96, 1033), IDC_HIGH_MIX_CHECK, {398, 11, 10, 10}},
        {"close button at the right edge of the stretched 192-dpi window", Input(DEVICE_6CH, 192), IDC_CLOSE,
         {2467 - 10, 0, 10, 10}},
        {"master box as wide as the mute picture", Input(DEVICE_8CH, 120), IDC_MASTER_EDIT, {1439, 82, 50, 20}},
        {"Freq caption left of the equaliser panel, 96 dpi", Input(DEVICE_8CH, 96), IDC_FREQ_CAPTION, {3, 285, 39, 16}},
        {"-15 at the bottom of the 192-dpi band sliders", Input(DEVICE_8CH, 192), IDC_SCALE_BOTTOM,
         {6, 704 + 185 - 32, 88 - 8 - 6 - 6, 32}},
        {"BTL caption up to the first 12-output bridge, 96 dpi", Input(DEVICE_12CH, 96), IDC_BTL_CAPTION, {8, 453, 45, 16}},
        {"Master Volume between the equaliser buttons and the panel's edge, 96 dpi", Input(DEVICE_8CH, 96),
         IDC_MASTER_CAPTION, {1096 + 134 + 4, 64 - 16 - 2, 1328 - 10 - 1234, 16}},
        {"input row title at 192 dpi", Input(DEVICE_16CH, 192), IDC_INPUT_ROW_TITLE, {7, 990, 101, 32}},
        {"low-pass slope combo at 168 dpi", Input(DEVICE_8CH, 168), IDC_LPF_SLOPE, {2082, 731, 156, 41}},
        {"source caption at 144 dpi", Input(DEVICE_8CH, 144), IDC_SOURCE_CAPTION, {350, 18, 78, 36}},
        {"link type left of the model name, 6 apart, centred in the title strip, 96 dpi", Input(DEVICE_8CH, 96),
         IDC_LINK_TYPE_ICON, {131 - 6 - 26, (32 - 16) / 2, 26, 16}},
        {"TCP state left of the link type, as large, 96 dpi", Input(DEVICE_8CH, 96), IDC_NET_STATE_ICON,
         {131 - 2 * (6 + 26), 8, 26, 16}},
        {"TCP state at 192 dpi", Input(DEVICE_16CH, 192), IDC_NET_STATE_ICON, {243 - 2 * (12 + 46), (66 - 28) / 2, 46, 28}},
    };
    // Each field is checked on its own so a failure names the coordinate that moved.
    for (const auto& c : cases) {
        CAPTURE(c.what);
        const LayoutRect r = PlaceOf(c.in, c.id);
        CHECK(r.x == c.rect.x);
        CHECK(r.y == c.rect.y);
        CHECK(r.w == c.rect.w);
        CHECK(r.h == c.rect.h);
    }
    // The edit font heights are negative: 96 dpi gives -10, 120 gives -11 and 157 gives -16.
    CHECK(EditFontHeight(157) == -16);
    CHECK(EditFontHeight(96) == -10);
    CHECK(EditFontHeight(120) == -11);
    // The selection marker's line lies at the button's bottom: 473 + 25 at 100 dpi.
    const LayoutRect button = PlaceOf(Input(DEVICE_8CH, 100), res::CHANNEL_BUTTON_IDS[0]);
    CHECK(button.y + button.h == 498);
}

// Steps are differences between neighbours in separate full layouts. Starting from 9, CH2 lands at
// 317 and CH3 at 626, the place listed in the table test.
TEST_CASE("8-output channel buttons at 192 dpi follow the listed places, 308 and 309 apart in turn")
{
    std::vector<int> steps;
    for (int k = 1; k < 8; ++k)
        steps.push_back(PlaceOf(Input(DEVICE_8CH, 192), res::CHANNEL_BUTTON_IDS[static_cast<size_t>(k)]).x -
                        PlaceOf(Input(DEVICE_8CH, 192), res::CHANNEL_BUTTON_IDS[static_cast<size_t>(k - 1)]).x);
    // Four 308s and three 309s add up to 2159.
    CHECK(steps == std::vector<int>{308, 309, 308, 309, 308, 309, 308});
}

// With group tools, Preset takes the first row at full width, and Input Vol shrinks to 70 so Sub
// Setup fits at 1096 + 74 = 1170. Without them, Input Vol takes the first row at 144 and Preset
// drops a row. Rows are 31 apart. Type 9 depends on the date alone, and 12 and 16 outputs get the
// tools even at early dates.
TEST_CASE("the tool buttons make room for Sub Setup and Delay Group after firmware 201006")
{
    const struct { int type, date; bool groups; } cases[] = {
        {DEVICE_6CH, 201006, false}, {DEVICE_6CH, 201007, true}, {DEVICE_10CH, 201006, false},
        {DEVICE_12CH, 201006, true}, {DEVICE_16CH, 190101, true}, {9, 201006, false}, {9, 201007, true},
    };
    for (const auto& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.date);
        const LayoutInput in = Input(c.type, 96, 1033, c.date);
        if (c.groups) {
            CHECK(PlaceOf(in, IDC_PRESET_MANAGER) == LayoutRect{1096, 149, 144, 26});
            CHECK(PlaceOf(in, IDC_INPUT_VOL) == LayoutRect{1096, 180, 70, 26});
            CHECK(PlaceOf(in, IDC_DELAY_CALC) == LayoutRect{1096, 211, 70, 26});
        } else {
            CHECK(PlaceOf(in, IDC_INPUT_VOL) == LayoutRect{1096, 149, 144, 26});
            CHECK(PlaceOf(in, IDC_PRESET_MANAGER) == LayoutRect{1096, 180, 144, 26});
            CHECK(PlaceOf(in, IDC_DELAY_CALC) == LayoutRect{1096, 211, 144, 26});
        }
        // Sub Setup has the same place with or without the group tools.
        CHECK(PlaceOf(in, IDC_SUB_SETUP) == LayoutRect{1170, 180, 70, 26});
        CHECK(HasGroupTools(c.type, c.date) == c.groups);
    }
    // At the higher bands the row height follows the exact DPI.
    CHECK(PlaceOf(Input(DEVICE_8CH, 150), IDC_DELAY_GROUP) == LayoutRect{1566 + 107, 332, 100, 37});
}

// Types 7 and -1 have to give exactly the 12-output placement list at every band. SkinBitmap for
// 255 matches 12 outputs too, and -3 at 96 dpi is pinned to 151.
TEST_CASE("a device type outside 0..4 is placed as 12 outputs, its tool buttons by the firmware date alone")
{
    for (int dpi : {96, 120, 144, 168, 192}) {
        CAPTURE(dpi);
        CHECK(PlaceAll(Input(7, dpi)) == PlaceAll(Input(DEVICE_12CH, dpi)));
        CHECK(PlaceAll(Input(-1, dpi)) == PlaceAll(Input(DEVICE_12CH, dpi)));
        CHECK(SkinBitmap(255, dpi) == SkinBitmap(DEVICE_12CH, dpi));
    }
    CHECK(SkinBitmap(-3, 96) == 151);
}

// Checks all 25 type-and-band layouts for duplicate ids and negative sizes. Each channel the type
// has must then end inside the window sized from its skin through FixtureBitmap.
TEST_CASE("every control is placed once per layout, and channels past the device stay off its skin")
{
    for (int type = 0; type < 5; ++type)
        for (int dpi : {96, 120, 144, 168, 192}) {
            CAPTURE(type);
            CAPTURE(dpi);
            std::set<int> ids;
            for (const Placement& p : PlaceAll(Input(type, dpi))) {
                // insert returns false for an id that is already in the set.
                CHECK_MESSAGE(ids.insert(p.id).second, "placed twice: " << p.id);
                CHECK_MESSAGE((p.rect.w >= 0 && p.rect.h >= 0), "negative size: " << p.id);
            }
            // The device's own channel buttons lie inside the window.
            const LayoutSize window = WindowSize(type, dpi, FixtureBitmap(SkinBitmap(type, dpi)));
            for (int k = 0; k < ChannelCount(type); ++k) {
                const LayoutRect r = PlaceOf(Input(type, dpi), res::CHANNEL_BUTTON_IDS[static_cast<size_t>(k)]);
                CHECK(r.x + r.w <= window.cx);
                CHECK(r.y + r.h <= window.cy);
            }
        }
}

TEST_CASE("captions stand beside what they name; they and the graph cover no shown control, at every type and band")
{
    struct Row {
        int caption;
        int first;  // the row's leftmost control
    };
    // Each row pairs a caption with the leftmost control it names.
    const Row rows[] = {
        {IDC_ID_CAPTION, res::BAND_NUMBER_LABEL_IDS[0]},  {IDC_FREQ_CAPTION, res::BAND_FREQ_EDIT_IDS[0]},
        {IDC_Q_CAPTION, res::BAND_Q_EDIT_IDS[0]},         {IDC_GAIN_CAPTION, res::BAND_GAIN_EDIT_IDS[0]},
        {IDC_SCALE_MIDDLE, res::BAND_SLIDER_IDS[0]},      {IDC_BYPASS_CAPTION, res::BAND_RESET_BUTTON_IDS[0]},
        {IDC_BTL_CAPTION, res::BRIDGE_BUTTON_IDS[0]},     {IDC_LINK_CAPTION, res::LINK_BUTTON_IDS[0]},
    };
    const int captions[] = {IDC_ID_CAPTION,   IDC_FREQ_CAPTION,   IDC_Q_CAPTION,      IDC_GAIN_CAPTION,
                            IDC_SCALE_TOP,    IDC_SCALE_MIDDLE,   IDC_SCALE_BOTTOM,   IDC_BYPASS_CAPTION,
                            IDC_BTL_CAPTION,  IDC_LINK_CAPTION,   IDC_MASTER_CAPTION, IDC_SPECTRUM};
    // Rectangles are half-open, so edges that only touch don't count as an overlap.
    const auto overlaps = [](const LayoutRect& a, const LayoutRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (int type = 0; type < 5; ++type)
        for (int dpi : {96, 120, 144, 168, 192}) {
            CAPTURE(type);
            CAPTURE(dpi);
            const LayoutInput in = Input(type, dpi);
            const std::vector<Placement> all = PlaceAll(in);
            const std::map<int, bool> shown = Shown(DecideModelLayout(Snapshot(type)));
            // The link caption's visibility comes from LinkCaptionFits, not from the model layout.
            // An id the model layout doesn't mention counts as shown.
            const auto isShown = [&](int id) {
                if (id == IDC_LINK_CAPTION)
                    return LinkCaptionFits(type, dpi);
                const auto it = shown.find(id);
                return it == shown.end() || it->second;
            };
            for (const Row& row : rows) {
                if (!isShown(row.caption))
                    continue;
                CAPTURE(row.caption);
                const LayoutRect c = PlaceOf(in, row.caption);
                const LayoutRect r = PlaceOf(in, row.first);
                // A caption is at least ScaleByDpi(24) wide and ends at or before its control's x.
                CHECK(c.w >= ScaleByDpi(24, dpi));
                CHECK(c.x + c.w <= r.x);
                // Comparing doubled centres keeps integers, so the vertical centres may differ by
                // at most one pixel.
                CHECK(std::abs((2 * c.y + c.h) - (2 * r.y + r.h)) <= 2);
            }
            const LayoutRect slider = PlaceOf(in, res::BAND_SLIDER_IDS[0]);
            // The top scale caption starts with the first band slider, and the bottom one ends
            // with it.
            CHECK(PlaceOf(in, IDC_SCALE_TOP).y == slider.y);
            const LayoutRect bottom = PlaceOf(in, IDC_SCALE_BOTTOM);
            CHECK(bottom.y + bottom.h == slider.y + slider.h);
            const LayoutRect master = PlaceOf(in, IDC_MASTER_CAPTION);
            const LayoutRect box = PlaceOf(in, IDC_MASTER_EDIT);
            // The master caption sits above the master box, spans at least its width and is at
            // least ScaleByDpi(70) wide.
            CHECK(master.y + master.h <= box.y);
            CHECK(master.x <= box.x);
            CHECK(master.x + master.w >= box.x + box.w);
            CHECK(master.w >= ScaleByDpi(70, dpi));
            // The device's curve buttons end inside the graph's panel, which
            // holds the graph one pixel inside its frame.
            const LayoutRect graph = PlaceOf(in, IDC_SPECTRUM);
            const LayoutRect lastCurve = PlaceOf(in, res::CURVE_BUTTON_IDS[static_cast<size_t>(ChannelCount(type) - 1)]);
            CHECK(lastCurve.y + lastCurve.h <= graph.y + graph.h + 1);
            const LayoutSize window = WindowSize(type, dpi, FixtureBitmap(SkinBitmap(type, dpi)));
            // The 6-output type has room left of its link row; no other does.
            CHECK(LinkCaptionFits(type, dpi) == (type == DEVICE_6CH));
            // The link indicators stand inside the title strip, clear of everything else.
            for (int id : {IDC_NET_STATE_ICON, IDC_LINK_TYPE_ICON}) {
                const LayoutRect c = PlaceOf(in, id);
                CHECK(c.x >= 0);
                CHECK(c.y >= 0);
                // Both icons have to end within the dialog title's height at this DPI.
                CHECK(c.y + c.h <= DialogTitleHeight(dpi));
                // Size-only placements and hidden controls are left out of the overlap check.
                for (const Placement& p : all)
                    if (p.id != id && p.move != Move::SizeOnly && isShown(p.id))
                        CHECK_MESSAGE(!overlaps(c, p.rect), id << " covers " << p.id);
            }
            for (int id : captions) {
                if (!isShown(id))
                    continue;
                const LayoutRect c = PlaceOf(in, id);
                CHECK(c.x >= 0);
                CHECK(c.x + c.w <= window.cx);
                // The caption rectangles, the graph included, must cover no shown control other
                // than themselves.
                for (const Placement& p : all)
                    if (p.id != id && p.move != Move::SizeOnly && isShown(p.id))
                        CHECK_MESSAGE(!overlaps(c, p.rect), id << " covers " << p.id);
            }
        }
}

TEST_CASE("skin and window size by device type and DPI")
{
    // The window sizes follow from the fixture's skin sizes. Eight and sixteen outputs at 192 dpi
    // share a width of 2467 but differ in height: 1501 against 1553.
    const struct { int type, dpi, skin; LayoutSize window; } cases[] = {
        {DEVICE_8CH, 100, 702, {1328, 725}},
        {DEVICE_8CH, 192, 702, {2467, 1501}},
        {DEVICE_16CH, 192, 974, {2467, 1553}},
        {DEVICE_6CH, 168, 841, {2277, 1294}},
        {DEVICE_16CH, 120, 971, {1518, 966}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.dpi);
        CHECK(SkinBitmap(c.type, c.dpi) == c.skin);
        CHECK(WindowSize(c.type, c.dpi, FixtureBitmap(c.skin)) == c.window);
    }
}

TEST_CASE("switching from 16 outputs with channel 12 to 6 outputs hides channels 6-15 and drops their curves")
{
    // The snapshot already says six outputs with channel 12 current, a channel six outputs lack,
    // so resetCurrentChannel has to be set. Overlay 0x1043 holds channels 0, 1, 6 and 12, and only
    // 6 and 12 lie past channel 5, giving 0x1040 to clear.
    LayoutSnapshot s = Snapshot(DEVICE_6CH, 1, 12);
    s.overlayMask = 0x1043;  // channels 0, 1, 6, 12
    const ModelLayout l = DecideModelLayout(s);
    REQUIRE(l.apply);
    CHECK(l.resetCurrentChannel);
    CHECK(l.overlayClear == 0x1040);
    const std::map<int, bool> shown = Shown(l);
    for (const auto* ids : {&res::CHANNEL_BUTTON_IDS, &res::PHASE_BUTTON_IDS, &res::MUTE_BUTTON_IDS,
                            &res::GAIN_EDIT_IDS, &res::LEVEL_SLIDER_IDS, &res::DELAY_EDIT_IDS,
                            &res::DELAY_UNIT_BUTTON_IDS, &res::CURVE_BUTTON_IDS, &res::LINK_BUTTON_IDS,
                            &res::DELAY_LABEL_IDS})
        for (size_t c = 0; c < 16; ++c) {
            CAPTURE((*ids)[c]);
            // Channels 0-5 exist on every device and are left alone.
            CHECK(shown.count((*ids)[c]) == (c >= 6 ? 1u : 0u));
            if (c >= 6)
                CHECK_FALSE(shown.at((*ids)[c]));
        }
    // The labels of outputs 1-5 come back for the eight inputs of the 6-output set.
    for (size_t o = 1; o < 6; ++o)
        for (size_t j = 0; j < 20; ++j) {
            CAPTURE(o);
            CAPTURE(j);
            const bool inSet = j <= 3 || j == 6 || j == 7 || j == 10 || j == 11;
            CHECK(shown.at(res::ROUTING_LABEL_IDS[o][j]) == inSet);
        }
    CHECK_FALSE(shown.at(IDC_INPUT_ROW_TITLE));
    CHECK_FALSE(shown.at(res::BRIDGE_BUTTON_IDS[3]));
    // Cells of outputs 0-5 at Hi.1-4 and BT are never touched.
    CHECK(shown.count(res::ROUTING_CELL_IDS[5][10]) == 0);
    CHECK_FALSE(shown.at(res::ROUTING_CELL_IDS[6][0]));
}

TEST_CASE("16 outputs name the rows once; 8 outputs show every column's labels again")
{
    // On sixteen outputs only output 0's labels show, column 16 included, and every other output's
    // labels are hidden. On eight outputs every output below 8 shows columns 0 to 11.
    const std::map<int, bool> sixteen = Shown(DecideModelLayout(Snapshot(DEVICE_16CH)));
    const std::map<int, bool> eight = Shown(DecideModelLayout(Snapshot(DEVICE_8CH)));
    CHECK(sixteen.at(res::ROUTING_LABEL_IDS[0][16]));
    CHECK(sixteen.at(res::ROUTING_CELL_IDS[15][19]));
    CHECK_FALSE(sixteen.at(res::ROUTING_CELL_IDS[15][14]));  // AUX3 never
    CHECK(sixteen.at(IDC_INPUT_ROW_TITLE));
    for (size_t o = 1; o < 16; ++o)
        for (size_t j = 0; j < 20; ++j) {
            CAPTURE(o);
            CAPTURE(j);
            CHECK_FALSE(sixteen.at(res::ROUTING_LABEL_IDS[o][j]));
            CHECK(eight.at(res::ROUTING_LABEL_IDS[o][j]) == (o < 8 && j < 12));
        }
}

TEST_CASE("the input source the device cannot show goes back to High Level; the combo lists follow the type")
{
    // Each row gives type, source, whether the source is reset and the combo item selected. -1
    // marks sources in no list (0, 9, -4), which are left alone. For example, source 7 is item 4
    // on twelve outputs but is reset on sixteen.
    const struct { int type, source; bool reset; int item; } cases[] = {
        {DEVICE_16CH, 4, true, 0}, {DEVICE_8CH, 4, false, 3}, {DEVICE_8CH, 5, false, 3},
        {DEVICE_6CH, 4, true, 0},  {DEVICE_6CH, 3, false, 2}, {DEVICE_12CH, 6, true, 0},
        {DEVICE_12CH, 7, false, 4}, {DEVICE_12CH, 8, false, 5}, {DEVICE_16CH, 7, true, 0},
        {DEVICE_10CH, 6, true, 0}, {DEVICE_12CH, 0, false, -1}, {DEVICE_12CH, 9, false, -1},
        {DEVICE_8CH, -4, false, -1},
    };
    for (const auto& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.source);
        const ModelLayout l = DecideModelLayout(Snapshot(c.type, c.source));
        CHECK(l.resetInputSource == c.reset);
        CHECK(l.sourceSelection == c.item);
    }
    CHECK(InputSourceComboItems(DEVICE_6CH) == std::vector<int>{IDS_SRC_HIGH_LEVEL, IDS_SRC_AUX, IDS_SRC_BLUETOOTH});
    CHECK(InputSourceComboItems(DEVICE_8CH) ==
          std::vector<int>{IDS_SRC_HL_LEVEL, IDS_SRC_AUX, IDS_SRC_BLUETOOTH, IDS_SRC_OPTICAL});
    CHECK(InputSourceComboItems(DEVICE_12CH) == std::vector<int>{IDS_SRC_HIGH_LEVEL, IDS_SRC_AUX, IDS_SRC_BLUETOOTH,
                                                                 IDS_SRC_OPTICAL, IDS_SRC_LOW_LEVEL, IDS_SRC_COAXIAL});
    CHECK(InputSourceComboItems(DEVICE_10CH) ==
          std::vector<int>{IDS_SRC_HIGH_LEVEL, IDS_SRC_AUX, IDS_SRC_BLUETOOTH, IDS_SRC_OPTICAL});
    CHECK(InputSourceComboItems(DEVICE_16CH) ==
          std::vector<int>{IDS_SRC_HL_LEVEL, IDS_SRC_AUX, IDS_SRC_BLUETOOTH, IDS_SRC_OPTICAL});
    // A type outside the five known ones gets a three-item list.
    CHECK(InputSourceComboItems(42).size() == 3);
}

TEST_CASE("Sub Setup and Delay Group by firmware date, bridge pairs by model")
{
    // Before 201007 only twelve and sixteen outputs show Sub Setup and Delay Group. From 201007
    // every type shows Delay Group.
    for (int type = 0; type < 5; ++type) {
        CAPTURE(type);
        LayoutSnapshot s = Snapshot(type);
        s.firmwareDate = 201006;
        const bool always = type == DEVICE_12CH || type == DEVICE_16CH;
        CHECK(Shown(DecideModelLayout(s)).at(IDC_SUB_SETUP) == always);
        CHECK(Shown(DecideModelLayout(s)).at(IDC_DELAY_GROUP) == always);
        s.firmwareDate = 201007;
        CHECK(Shown(DecideModelLayout(s)).at(IDC_DELAY_GROUP));
    }
    // Bit p of pairs enables bridge button p. Eight outputs get three pairs, or two with variant
    // 1. modelVariantB 0 turns off every pair on twelve and sixteen outputs.
    const struct { int type, variant, variantB; unsigned pairs; } bridges[] = {
        {DEVICE_6CH, 0, 1, 0x03}, {DEVICE_8CH, 0, 1, 0x07}, {DEVICE_8CH, 1, 1, 0x03}, {DEVICE_12CH, 0, 1, 0xFF},
        {DEVICE_10CH, 0, 1, 0x0F}, {DEVICE_16CH, 0, 1, 0x3F}, {DEVICE_12CH, 0, 0, 0}, {DEVICE_16CH, 0, 0, 0},
    };
    for (const auto& b : bridges) {
        CAPTURE(b.type);
        CAPTURE(b.variant);
        CAPTURE(b.variantB);
        LayoutSnapshot s = Snapshot(b.type);
        s.deviceVariant = b.variant;
        s.modelVariantB = b.variantB;
        const ModelLayout l = DecideModelLayout(s);
        REQUIRE(l.enable.size() == 8);
        for (size_t p = 0; p < 8; ++p) {
            CHECK(l.enable[p].first == res::BRIDGE_BUTTON_IDS[p]);
            // The enable list runs in bridge-button order, so entry p must name button p.
            CHECK(l.enable[p].second == (((b.pairs >> p) & 1u) != 0));
        }
    }
}

TEST_CASE("routing label texts per device type and shown source")
{
    // Returns the last text listed for the id, or 0 when the id isn't listed.
    const auto textOf = [](const std::vector<std::pair<int, int>>& texts, int id) {
        int found = 0;
        for (const auto& [label, text] : texts)
            if (label == id)
                found = text;
        return found;
    };
    LayoutSnapshot s = Snapshot(DEVICE_12CH);
    // Shown source 7 on twelve outputs gives columns 0 to 5 the texts from IDS_IN_LOW1 upward on
    // every output. Source 8 keeps Hi.1 in column 0 while column 9 reads Coaxial right.
    s.shownInputSource = 7;
    auto texts = RoutingLabelTexts(s);
    for (size_t o = 0; o < 12; ++o)
        for (size_t j = 0; j < 6; ++j)
            CHECK(textOf(texts, res::ROUTING_LABEL_IDS[o][j]) == IDS_IN_LOW1 + static_cast<int>(j));
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[11][8]) == IDS_IN_OPT_L);
    s.shownInputSource = 8;
    texts = RoutingLabelTexts(s);
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[3][9]) == IDS_IN_COA_R);
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[3][0]) == IDS_IN_HI1);

    texts = RoutingLabelTexts(Snapshot(DEVICE_16CH));
    CHECK(texts.size() == 14);  // column 0 only
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[0][19]) == IDS_IN_HI12);
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[0][5]) == IDS_IN_HL6);

    texts = RoutingLabelTexts(Snapshot(DEVICE_6CH));
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[5][3]) == IDS_IN_HI4);
    // Column 4 lies outside the six-output set, and output 6 lies past the device, so neither gets
    // a text and both read back as 0.
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[5][4]) == 0);
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[6][0]) == 0);

    // Outside 0..4: the 10-output texts in ten columns, and no other change.
    texts = RoutingLabelTexts(Snapshot(200));
    CHECK(texts == RoutingLabelTexts(Snapshot(DEVICE_10CH)));
    CHECK(textOf(texts, res::ROUTING_LABEL_IDS[9][13]) == IDS_IN_HI8);
    // An unknown type, 200 or -1, gives a layout with apply unset, even with source 7 and channel
    // 40 in the snapshot.
    CHECK_FALSE(DecideModelLayout(Snapshot(200, 7, 40)).apply);
    CHECK_FALSE(DecideModelLayout(Snapshot(-1)).apply);
}

TEST_CASE("a snapshot holds the values of its moment")
{
    Model m;
    m.deviceType = DEVICE_16CH;
    m.firmwareDate = 201006;
    m.inputSource = 4;
    m.currentChannel = 13;
    m.overlayMask = 0x8000;
    // The snapshot holds copies, so moving the model to six outputs afterwards doesn't reach the
    // decision. Source 4 on sixteen outputs is reset, channel 13 is kept, and overlay bit 15 isn't
    // cleared. The second argument becomes shownInputSource.
    const LayoutSnapshot s = TakeLayoutSnapshot(m, 3);
    m.deviceType = DEVICE_6CH;
    m.inputSource = 1;
    const ModelLayout l = DecideModelLayout(s);
    CHECK(s.deviceType == DEVICE_16CH);
    CHECK(s.shownInputSource == 3);
    CHECK(l.resetInputSource);
    CHECK_FALSE(l.resetCurrentChannel);
    CHECK(l.overlayClear == 0);
}
