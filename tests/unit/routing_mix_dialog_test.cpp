// The mix-level dialog's portable rules: its layout for every device type and
// band, the rows each source enables and lights, the band behind them, the
// label colours, the first focus, keyboard navigation, and what a step, a
// typed text and a slider do to the model and to their cell.
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "model/model.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "routing/mix_dialog.h"
#include "routing/mix_levels.h"

using namespace kestra;

namespace {

// The five dpi values every layout test runs at, and the five device types.
constexpr int BAND_DPI[] = {96, 120, 144, 168, 192};
constexpr int TYPES[] = {DEVICE_6CH, DEVICE_8CH, DEVICE_10CH, DEVICE_12CH, DEVICE_16CH};
constexpr LayoutSize CLOSE_96 = {50, 32};

int Box(int o, int b) { return res::MIX_EDIT_IDS[static_cast<size_t>(o)][static_cast<size_t>(b)]; }
int Slider(int o, int b) { return res::MIX_SLIDER_IDS[static_cast<size_t>(o)][static_cast<size_t>(b)]; }
// Only the first row of MIX_ROW_LABEL_IDS is used, so every row-label check reads that set of
// labels.
int RowLabel(int b) { return res::MIX_ROW_LABEL_IDS[0][static_cast<size_t>(b)]; }

// A row label as the template sizes it: 40 x 10 dialog units of an 8-point
// face whose base units are 6 x 13 pixels at 96 dpi, at most.
LayoutSize RowLabelAt(int dpi)
{
    const auto& dlu = res::MIX_ROW_LABEL_TEMPLATE_SIZE;
    // Divides by 4 across and by 8 down, truncating at each division: 40 x 10 units give 60 x 16
    // pixels at 96 dpi and 90 x 24 at 144 dpi.
    return {dlu[0] * 6 * dpi / 96 / 4, dlu[1] * 13 * dpi / 96 / 8};
}

// Lays out with the close size fixed at its 96-dpi value whatever the dpi; only the all-bands test
// scales it.
MixDialogLayout Open(const Model& m, int type, int dpi, int source)
{
    return LayOutMixDialog(m, {type, dpi, source, CLOSE_96, RowLabelAt(dpi)});
}

bool Overlap(const LayoutRect& a, const LayoutRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

TEST_CASE("mix dialog layout: the hand-worked places of 16 outputs at 96 dpi")
{
    Model m;
    const MixDialogLayout l = Open(m, DEVICE_16CH, 96, 1);
    CHECK(l.client == LayoutSize{1621, 750});
    const MixPlace* box = l.Find(Box(15, 11));  // CH16, BT-R
    REQUIRE(box);
    CHECK(box->shown);
    // The box spans 1517 to 1548 and the slider starts at 1550; the slider is 4 pixels taller and
    // 2 higher, so both centre on y 730.
    CHECK(box->rect == LayoutRect{1517, 722, 32, 16});
    const MixPlace* slider = l.Find(Slider(15, 11));
    REQUIRE(slider);
    CHECK(slider->rect == LayoutRect{1550, 720, 60, 20});
    // The close button sits flush right, since 1621 - 50 = 1571, and at the top edge.
    CHECK(l.closeButton == LayoutRect{1571, 0, 50, 32});
    // 18 rows 38 pixels apart; AUX3 and AUX4 never.
    CHECK(l.Find(Box(0, 19))->rect.y - l.Find(Box(0, 18))->rect.y == 38);
    CHECK_FALSE(l.Find(Box(0, 14))->shown);
    CHECK_FALSE(l.Find(Slider(15, 15))->shown);
    CHECK_FALSE(l.Find(RowLabel(15))->shown);
}

TEST_CASE("mix dialog layout: shown columns and rows, texts of the row labels per type and source")
{
    Model m;
    struct Case {
        int type, source;
        int columns;
        std::vector<int> hidden;                        // inputs without a row
        std::vector<std::pair<int, int>> labelStrings;  // input -> string id
    };
    // Hidden rows and label texts vary with both type and source. On 8 outputs, source 1 hides
    // rows 12, 13, 16 and 19 but source 8 hides only 12. Inputs 0-5 read H/L on 8 and 16 outputs,
    // Low on 10 with source 7, and Hi otherwise.
    const Case cases[] = {
        {DEVICE_6CH, 1, 6, {4, 5, 8, 9, 14, 15, 16}, {{0, IDS_IN_HI1}, {3, IDS_IN_HI4}, {10, IDS_IN_BT_L}}},
        {DEVICE_8CH, 1, 8, {12, 13, 14, 16, 19}, {{0, IDS_IN_HL1}, {5, IDS_IN_HL6}, {8, IDS_IN_OPT_L}}},
        {DEVICE_8CH, 8, 8, {12}, {{8, IDS_IN_COA_L}, {9, IDS_IN_COA_R}}},
        {DEVICE_10CH, 7, 10, {14, 16}, {{0, IDS_IN_LOW1}, {5, IDS_IN_LOW6}, {12, IDS_IN_HI7}}},
        {DEVICE_12CH, 1, 12, {15, 19}, {{0, IDS_IN_HI1}, {13, IDS_IN_HI8}, {9, IDS_IN_OPT_R}}},
        {DEVICE_16CH, 8, 16, {14, 15}, {{0, IDS_IN_HL1}, {19, IDS_IN_HI12}, {8, IDS_IN_COA_L}}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.source);
        const MixDialogLayout l = Open(m, c.type, 96, c.source);
        for (int o = 0; o < 16; ++o) {
            CHECK(l.Find(res::MIX_COLUMN_LABEL_IDS[static_cast<size_t>(o)])->shown == (o < c.columns));
            CHECK(l.Find(Box(o, 0))->shown == (o < c.columns));
        }
        for (int b : c.hidden) {
            CHECK_FALSE(l.Find(RowLabel(b))->shown);
            CHECK_FALSE(l.Find(Box(0, b))->shown);
        }
        for (auto [b, id] : c.labelStrings) CHECK(l.Find(RowLabel(b))->stringId == id);
    }
}

TEST_CASE("mix dialog layout: every type at every band keeps its shown controls inside and apart")
{
    Model m;
    for (int type : TYPES)
        for (int dpi : BAND_DPI) {
            CAPTURE(type);
            CAPTURE(dpi);
            const LayoutSize close{50 * dpi / 96, 32 * dpi / 96};
            const MixDialogLayout l = LayOutMixDialog(m, {type, dpi, 1, close, RowLabelAt(dpi)});
            std::vector<const MixPlace*> shown;
            for (const MixPlace& p : l.places)
                if (p.shown) shown.push_back(&p);
            // The close button is not among places, so its rectangle is wrapped in a MixPlace to
            // go through the same bounds and overlap checks.
            MixPlace closeButton;
            closeButton.id = 2;
            closeButton.rect = l.closeButton;
            shown.push_back(&closeButton);
            for (const MixPlace* p : shown) {
                CAPTURE(p->id);
                CHECK(p->rect.w > 0);
                CHECK(p->rect.x >= 0);
                CHECK(p->rect.y >= 0);
                CHECK(p->rect.x + p->rect.w <= l.client.cx);
                CHECK(p->rect.y + p->rect.h <= l.client.cy);
            }
            int overlaps = 0;
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j)
                    if (Overlap(shown[i]->rect, shown[j]->rect)) {
                        CAPTURE(shown[i]->id);
                        CAPTURE(shown[j]->id);
                        CHECK(++overlaps == 0);
                    }
            // The band of every source stays inside the frame.
            for (int source = 1; source <= 8; ++source) {
                // Each source's band must start below the top of the first column label and end at
                // least one pixel above the client's bottom.
                const LayoutRect band = MixActiveBand(type, dpi, source, l.client);
                CHECK(band.y > l.Find(res::MIX_COLUMN_LABEL_IDS[0])->rect.y);
                CHECK(band.y + band.h <= l.client.cy - 1);
            }
        }
}

TEST_CASE("mix dialog: the band behind the active rows, worked by hand")
{
    struct Case {
        int type, dpi, source, top, bottom;
    };
    const Case cases[] = {
        {DEVICE_8CH, 96, 1, 75, 399},    {DEVICE_8CH, 96, 2, 399, 507},    {DEVICE_8CH, 96, 3, 615, 723},
        {DEVICE_12CH, 144, 1, 93, 688},  {DEVICE_12CH, 144, 3, 993, 1138}, {DEVICE_16CH, 120, 3, 866, 965},
        // sources without rows: the optical rows, the Bluetooth rows on 6 outputs
        {DEVICE_8CH, 96, 4, 507, 615},   {DEVICE_6CH, 96, 6, 399, 507},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.dpi);
        CAPTURE(c.source);
        // With a 1000 x 2000 client, the band is inset one pixel on each side in every case, at x
        // 1 with width 998.
        const LayoutRect r = MixActiveBand(c.type, c.dpi, c.source, {1000, 2000});
        CHECK(r.x == 1);
        CHECK(r.w == 998);
        // Bands chain: on 8 outputs at 96 dpi, source 1 ends at 399 where source 2 starts, and
        // source 2 ends at 507 where source 4's begins.
        CHECK(r.y == c.top);
        CHECK(r.y + r.h == c.bottom);
    }
}

TEST_CASE("mix dialog: enabled, lit and focused cells by source, a source outside 1..8 touching nothing")
{
    Model m;
    struct Case {
        int type, source;
        std::vector<int> enabledInputs;
        std::vector<int> litInputs;  // among the shown ones
        int focus;                   // InputChannel of CH1's focused box, -1 none
    };
    // enabledInputs are checked in the last shown column and litInputs on CH1's sliders; an empty
    // list means no shown cell at all may be enabled or lit.
    const Case cases[] = {
        {DEVICE_16CH, 1, {0, 5, 12, 13, 16, 19}, {0, 12, 19}, 0},
        {DEVICE_8CH, 2, {6, 7}, {6, 7}, 6},
        {DEVICE_6CH, 3, {10, 11}, {10, 11}, 10},
        {DEVICE_12CH, 7, {0, 5}, {0, 5}, 0},
        {DEVICE_12CH, 8, {8, 9}, {8, 9}, 8},
        // Offered by no list of these types: lit but never enabled, no focus.
        {DEVICE_8CH, 8, {}, {8, 9}, -1},
        {DEVICE_10CH, 8, {}, {8, 9}, -1},
        {DEVICE_16CH, 8, {}, {8, 9}, -1},
        {DEVICE_8CH, 7, {}, {0, 5}, -1},
        // No optical row on 6 outputs: the hidden box takes no focus.
        {DEVICE_6CH, 5, {}, {}, -1},
        {DEVICE_12CH, 4, {}, {}, -1},
        {DEVICE_12CH, 6, {}, {}, -1},
        {DEVICE_12CH, 0, {}, {}, -1},
        {DEVICE_12CH, 9, {}, {}, -1},
        {DEVICE_12CH, -3, {}, {}, -1},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.source);
        const MixDialogLayout l = Open(m, c.type, 96, c.source);
        int enabled = 0, lit = 0;
        for (int o = 0; o < 16; ++o)
            for (int b = 0; b < 20; ++b) {
                const MixPlace& box = *l.Find(Box(o, b));
                const MixPlace& slider = *l.Find(Slider(o, b));
                CHECK(box.enabled == slider.enabled);
                if (box.shown && box.enabled) ++enabled;
                if (slider.shown && slider.lit) ++lit;
            }
        // LastChannelIndex gives the last zero-based output, 9 on 10 outputs, so the column count
        // is one more.
        const int columns = LastChannelIndex(c.type) + 1;
        for (int b : c.enabledInputs) CHECK(l.Find(Box(columns - 1, b))->enabled);
        for (int b : c.litInputs) CHECK(l.Find(Slider(0, b))->lit);
        if (c.enabledInputs.empty()) CHECK(enabled == 0);
        if (c.litInputs.empty()) CHECK(lit == 0);
        CHECK(l.firstFocus == (c.focus < 0 ? 0 : Box(0, c.focus)));
    }
}

TEST_CASE("mix dialog: texts and positions at opening, a read-back level above 60 showing no text")
{
    Model m;
    // SetMixLevel takes an output index and an input bit mask; mask 1 << 12 is input 12.
    SetMixLevel(m, 2, 1u << 12, 17);  // CH3, Hi.7
    SetMixLevel(m, 0, 1u << 0, 60);
    // 60 is the last level with text; 61 is stored yet its box gets none, while the untouched cell
    // at CH1 input 1 reads 0dB.
    SetMixLevel(m, 1, 1u << 8, 61);
    const MixDialogLayout l = Open(m, DEVICE_12CH, 96, 1);
    CHECK(l.Find(Box(2, 12))->text == "-17dB");
    CHECK(l.Find(Slider(2, 12))->position == 17);
    CHECK(l.Find(Box(0, 0))->text == "-60dB");
    CHECK(l.Find(Box(0, 1))->text == "0dB");
    CHECK(l.Find(Box(1, 8))->text.empty());
}

TEST_CASE("mix dialog: row queries and which source lights a label")
{
    // Source 1's last active row grows with outputs, 3, 7 and 11 on 6, 12 and 16 outputs; source 4
    // on 16 outputs reaches 20, and source 3 starts at 18.
    CHECK(LastActiveRow(1, DEVICE_6CH) == 3);
    CHECK(LastActiveRow(1, DEVICE_12CH) == 7);
    CHECK(LastActiveRow(1, DEVICE_16CH) == 11);
    CHECK(LastActiveRow(4, DEVICE_16CH) == 20);
    CHECK(FirstActiveRow(3) == 18);
    CHECK(LastChannelIndex(DEVICE_10CH) == 9);

    struct Case {
        int input, source, type, lights;
    };
    // Which source lights a label depends on type: input 0 under Low (7) reports 7 on 12 outputs
    // but 1 on 8, and input 9 under Coaxial reports 8 on 12 outputs but 5 on 16.
    const Case cases[] = {
        {0, 7, DEVICE_12CH, 7}, {0, 7, DEVICE_8CH, 1},  {12, 7, DEVICE_12CH, 1}, {8, 8, DEVICE_12CH, 8},
        {9, 8, DEVICE_16CH, 5}, {6, 1, DEVICE_8CH, 2},  {11, 1, DEVICE_8CH, 3},  {14, 2, DEVICE_8CH, 9},
    };
    for (const Case& c : cases) {
        CAPTURE(c.input);
        CHECK(GetRowLabelSource(RowLabel(c.input), c.source, c.type) == c.lights);
    }
    // Ids that are no row label, such as 1738 or a box, give 9, as does AUX3's label on 8 outputs.
    CHECK(GetRowLabelSource(1738, 1, DEVICE_8CH) == 9);
    CHECK(GetRowLabelSource(Box(0, 0), 1, DEVICE_8CH) == 9);
}

TEST_CASE("mix dialog: static colours follow the source of the moment")
{
    struct Case {
        int id;
        bool enabled;
        int source, type;
        MixStaticColour colour;
    };
    // A row label is lit when the source of the moment lights it and grey otherwise. Column labels
    // are grey, id 1738 takes the title colour, and a disabled box is the only case whose second
    // field is true.
    const Case cases[] = {
        {RowLabel(0), true, 1, DEVICE_8CH, {MIX_LIT_TEXT_COLOUR, false}},
        {RowLabel(0), true, 2, DEVICE_8CH, {MIX_GREY_TEXT_COLOUR, false}},
        {RowLabel(6), true, 2, DEVICE_8CH, {MIX_LIT_TEXT_COLOUR, false}},
        {RowLabel(0), true, 7, DEVICE_12CH, {MIX_LIT_TEXT_COLOUR, false}},
        {RowLabel(0), true, 7, DEVICE_8CH, {MIX_GREY_TEXT_COLOUR, false}},
        {RowLabel(14), true, 9, DEVICE_8CH, {MIX_GREY_TEXT_COLOUR, false}},
        {res::MIX_COLUMN_LABEL_IDS[0], true, 1, DEVICE_8CH, {MIX_GREY_TEXT_COLOUR, false}},
        {1738, true, 1, DEVICE_8CH, {MIX_TITLE_TEXT_COLOUR, false}},
        {Box(0, 0), false, 1, DEVICE_8CH, {MIX_GREY_TEXT_COLOUR, true}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        CAPTURE(c.source);
        CHECK(MixDialogStaticColour(c.id, c.enabled, c.source, c.type) == c.colour);
    }
}

TEST_CASE("mix dialog navigation wraps in the source's rows and does nothing elsewhere")
{
    // Windows virtual-key codes for Page Up, Page Down, Left and Right.
    constexpr int PGUP = 0x21, PGDN = 0x22, LEFT = 0x25, RIGHT = 0x27;
    struct Case {
        int key, from, source, type, to;  // to 0: nothing
    };
    // Page keys move through the source's rows and wrap, and Left and Right through the device's
    // columns. On 10 outputs Hi.8 wraps to Hi.1, but on 16 it goes on to Hi.9; Right from CH10
    // wraps to CH1.
    const Case cases[] = {
        {PGDN, Box(3, 13), 1, DEVICE_10CH, Box(3, 0)},    // Hi.8 -> Hi.1
        {PGUP, Box(3, 0), 1, DEVICE_10CH, Box(3, 13)},
        {PGDN, Box(3, 5), 1, DEVICE_10CH, Box(3, 12)},    // Hi.6 -> Hi.7
        {PGDN, Box(0, 13), 1, DEVICE_16CH, Box(0, 16)},   // Hi.8 -> Hi.9
        {RIGHT, Box(9, 4), 1, DEVICE_10CH, Box(0, 4)},
        {LEFT, Box(0, 4), 1, DEVICE_10CH, Box(9, 4)},
        {RIGHT, Box(2, 6), 2, DEVICE_8CH, Box(3, 6)},
        {PGDN, Box(2, 7), 2, DEVICE_8CH, Box(2, 6)},
        {PGUP, Box(2, 10), 3, DEVICE_6CH, Box(2, 11)},
        {PGDN, Box(5, 9), 8, DEVICE_12CH, Box(5, 8)},
        // sources without rows, a box outside the source's rows or columns, other keys
        {PGDN, Box(0, 0), 4, DEVICE_12CH, 0},
        {PGDN, Box(0, 0), 6, DEVICE_12CH, 0},
        {RIGHT, Box(0, 19), 9, DEVICE_16CH, 0},
        {PGDN, Box(0, 6), 1, DEVICE_12CH, 0},
        {RIGHT, Box(11, 0), 1, DEVICE_10CH, 0},
        {PGDN, Box(0, 14), 2, DEVICE_16CH, 0},  // AUX3: never a row of the dialog
        {0x26, Box(0, 0), 1, DEVICE_12CH, 0},
        {PGDN, 1738, 1, DEVICE_12CH, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.key);
        CAPTURE(c.from);
        CAPTURE(c.source);
        const auto to = MixNavigationTarget(c.key, c.from, c.source, c.type);
        CHECK(to.value_or(0) == c.to);
    }
}

TEST_CASE("mix dialog edits: typed texts, steps and slider moves as model writes and cell views")
{
    Model m;
    const uint32_t optR = 1u << 9;
    // OPT-R on CH6 starts at level 12; the cases then run in order on the same model, each
    // starting from the level the previous one left.
    SetMixLevel(m, 5, optR, 12);

    struct Case {
        const char* text;
        int stored;                  // level afterwards
        std::optional<int> slider;   // the slider set again
        const char* shown;
    };
    // A text that changes the level also sets the slider; a text that keeps the level, an
    // unparsable one, or 7 without a sign leaves the slider unset. Off in any case gives 60, and
    // the box shows the stored level rewritten as -NdB.
    const Case cases[] = {
        {"oFf", 60, 60, "-60dB"}, {"-60", 60, std::nullopt, "-60dB"}, {"-07", 7, 7, "-7dB"},
        {"-a", 7, std::nullopt, "-7dB"}, {"0dB", 0, 0, "0dB"}, {"7", 0, std::nullopt, "0dB"},
        {"-59", 59, 59, "-59dB"}, {"-59", 59, std::nullopt, "-59dB"},
        // Over three characters: not examined, but the slider comes back to the stored level.
        {"-12dB", 59, 59, "-59dB"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.text));
        const auto v = MixLevelCommitted(m, 5, optR, c.text);
        REQUIRE(v);
        CHECK(GetMixLevel(m, 5, optR) == c.stored);
        CHECK(v->sliderPosition == c.slider);
        CHECK(v->text == c.shown);
        CHECK(v->selectAll);
        CHECK(v->editId == Box(5, 9));
        CHECK(v->sliderId == Slider(5, 9));
    }

    // A slider's every notification stores its position and rewrites its box.
    const auto moved = MixSliderMoved(m, Slider(1, 18), 42);
    REQUIRE(moved);
    CHECK(GetMixLevel(m, 1, 1u << 18) == 42);
    CHECK(moved->text == "-42dB");
    // Unlike a typed commit, this view leaves the slider's position unset and selects no text.
    CHECK_FALSE(moved->sliderPosition);
    CHECK_FALSE(moved->selectAll);
    CHECK(moved->editId == Box(1, 18));

    // A step has already stored: the cell shows it, slider included.
    SetMixLevel(m, 0, 1, 61);
    const auto stepped = MixLevelStepped(m, 0, 1);
    REQUIRE(stepped);
    CHECK(stepped->sliderPosition == 61);
    CHECK(stepped->text.empty());

    // Nothing names a cell outside the 288.
    const Model before = m;
    // Rejected for both a typed commit and a step: the AUX3 and AUX4 bits, a two-bit mask, outputs
    // 16 and -1, the empty mask and bit 20.
    for (auto [o, mask] : {std::pair{0, 1u << 14}, {0, 1u << 15}, {0, 3u}, {16, 1u}, {-1, 1u}, {0, 0u}, {0, 1u << 20}}) {
        CAPTURE(o);
        CAPTURE(mask);
        CHECK_FALSE(MixLevelCommitted(m, o, mask, "-5"));
        CHECK_FALSE(MixLevelStepped(m, o, mask));
    }
    CHECK_FALSE(MixSliderMoved(m, Slider(3, 14), 9));
    CHECK_FALSE(MixSliderMoved(m, Box(3, 1), 9));
    // All 16 x 20 levels are compared with the copy taken before, so no rejected call wrote.
    CHECK(std::equal(&before.mixLevel[0][0], &before.mixLevel[0][0] + 16 * 20, &m.mixLevel[0][0]));
}
