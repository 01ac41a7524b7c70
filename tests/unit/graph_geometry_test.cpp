// Where the graph puts its plot, band and filter points, labels and markers.
#include <doctest/doctest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "graph_fixture.h"

namespace kestra {

namespace {

// Returns the first text step whose string equals text exactly, or nullptr when none does. Callers
// REQUIRE the result before dereferencing it.
const DrawStep* FindText(const DisplayList& list, const char* text) {
    for (const DrawStep& s : list.steps)
        if (s.kind == Draw::Text && std::strcmp(s.text, text) == 0) return &s;
    return nullptr;
}

}  // namespace

// Every case keeps span = right - left = 3 × pixelsPerDecade, one decade for each of 20..200,
// 200..2000 and 2000..20000 Hz. The 0 dB line sits three 5 dB steps from top and from bottom. For
// 1100 by 150 that gives 954 = 3 × 318, 12 + 3 × 19 = 69 and 69 + 3 × 19 = 126. At height 151 the
// spare row lies between top and 0 dB: 70 - 12 = 58.
TEST_CASE("plot layout by client size and DPI band") {
    struct Case { int w, h, band, dpi; GraphLayout want; };
    const Case cases[] = {
        {1100, 150, 0, 96, {83, 12, 1037, 126, 19, 69, 954, 318}},
        // No room to centre: left stays at 30; the odd spare row lies on top.
        {994, 151, 0, 96, {30, 12, 984, 127, 19, 70, 954, 318}},
        {1900, 300, 4, 192, {75, 12, 1845, 276, 44, 144, 1770, 590}},
        {1400, 200, 2, 144, {35, 10, 1385, 178, 28, 94, 1350, 450}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.w);
        CAPTURE(c.h);
        const GraphLayout l = ComputeLayout({0, 0, c.w, c.h}, c.band);
        CHECK(l.left == c.want.left);
        CHECK(l.top == c.want.top);
        CHECK(l.right == c.want.right);
        CHECK(l.bottom == c.want.bottom);
        CHECK(l.px5dB == c.want.px5dB);
        CHECK(l.zeroDbY == c.want.zeroDbY);
        CHECK(l.span == c.want.span);
        CHECK(l.pixelsPerDecade == c.want.pixelsPerDecade);
        // The axis ends lie on the plot's edges, and come back from them.
        CHECK(XOfFrequency(l, 20) == l.left);
        CHECK(XOfFrequency(l, 20000) == l.right);
        CHECK(FrequencyOfX(l, l.left) == 20);
        CHECK(FrequencyOfX(l, l.right) == 20000);
    }
    // 38 rows still gives a one-pixel 5 dB step. Heights of 37 and 0 give a layout that is not
    // Usable.
    CHECK(ComputeLayout({0, 0, 1100, 38}, 0).px5dB == 1);
    CHECK_FALSE(ComputeLayout({0, 0, 1100, 37}, 0).Usable());
    CHECK_FALSE(ComputeLayout({0, 0, 1100, 0}, 0).Usable());
}

// The peak lies at p[3] on the band's x, which is 623 for 1000 Hz. A 3 dB boost lifts p[2..4] to y
// 57, and a -15 dB cut drops them to the bottom edge at 126. Outer points may fall outside the
// plot, such as 54 and 1191 at Q 0.7.
TEST_CASE("band points by Q, gain and the table's two columns") {
    const GraphLayout l = ComputeLayout({0, 0, 1100, 150}, 0);
    // Q 0.7 and Q 0.69 fall in the two columns. At 0.7, p[1] and p[5] stay on the peak's x; at
    // 0.69 they move out to 572 and 673.
    struct Case { double q; double db; BandShape want; };
    const Case cases[] = {
        {4.32, 3.0, {{{530, 69}, {623, 69}, {613, 57}, {623, 57}, {632, 57}, {623, 69}, {715, 69}}}},
        {0.7, 0.0, {{{54, 69}, {623, 69}, {566, 69}, {623, 69}, {679, 69}, {623, 69}, {1191, 69}}}},
        {0.69, 0.0, {{{80, 69}, {572, 69}, {579, 69}, {623, 69}, {666, 69}, {673, 69}, {1165, 69}}}},
        // A Q of 0, NaN or beyond 10 is drawn as 0.1, 4.32 and 10.
        {0.0, 0.0, {{{80, 69}, {273, 69}, {323, 69}, {623, 69}, {923, 69}, {973, 69}, {1165, 69}}}},
        {std::numeric_limits<double>::quiet_NaN(), 0.0,
         {{{530, 69}, {623, 69}, {613, 69}, {623, 69}, {632, 69}, {623, 69}, {715, 69}}}},
        {1e9, -15.0, {{{583, 69}, {623, 69}, {619, 126}, {623, 126}, {626, 126}, {623, 69}, {662, 69}}}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.q);
        const BandShape s = ComputeBandShape(l, 1000, c.q, c.db);
        for (int i = 0; i < BAND_SHAPE_POINTS; ++i) {
            CAPTURE(i);
            CHECK(s.p[i] == c.want.p[i]);
        }
    }
}

// The 20 Hz high-pass puts its corner p[1] on the left edge at the 0 dB line (83, 69), with p[0]
// far below the plot. The 1000 Hz low-pass has p[2] at column 623 and p[3] far below right.
TEST_CASE("filter points by type and slope") {
    const GraphLayout l = ComputeLayout({0, 0, 1100, 150}, 0);
    const FilterShape hp = ComputeHighPassShape(l, 20, FILTER_BUTTERWORTH, 24);
    const GraphPoint wantHp[] = {{-871, 1750}, {83, 69}, {-12, 69}, {245, 69}};
    for (int i = 0; i < 4; ++i) CHECK(hp.p[i] == wantHp[i]);
    const FilterShape lp = ComputeLowPassShape(l, 1000, FILTER_BESSEL, 48);
    const GraphPoint wantLp[] = {{302, 69}, {718, 69}, {623, 69}, {1577, 2500}};
    for (int i = 0; i < 4; ++i) CHECK(lp.p[i] == wantLp[i]);
    CHECK(ComputeLowPassShape(l, 1000, FILTER_LINKWITZ_RILEY, 6).p[0].x == 413);
    CHECK(ComputeHighPassShape(l, 1000, FILTER_BUTTERWORTH, 0).p[0].y == 69);  // off: on the 0 dB line
}

TEST_CASE("a hovered band shows its number lit and its values; the markers stand at their frequencies") {
    GraphFixture f;
    f.Band(17, 1000, 4.32, 120).HighPass(1000, FILTER_BUTTERWORTH, 3).LowPass(10000, FILTER_BUTTERWORTH, 3);
    f.Refresh();
    f.graph.SelectBand(17);
    const DisplayList& list = f.Paint();

    // Band index 17 is labelled 18, counting from one. Its two digits start 8 pixels left of the
    // peak at 623 and are drawn lit because the band is selected.
    const DrawStep* number = FindText(list, "18");
    REQUIRE(number);
    CHECK(number->ax == 615);
    CHECK(number->ay == 50);
    CHECK(number->colour == Rgb(240, 240, 240));
    CHECK(number->font == FONT_BAND_NUMBER);
    CHECK(list.fonts[FONT_BAND_NUMBER].height == 16);
    const DrawStep* nine = FindText(list, "9");  // one digit: 3 pixels left of the peak
    REQUIRE(nine);
    // Band index 8 stands at 125 Hz in this model, so its unlit label is placed from that column.
    CHECK(nine->ax == XOfFrequency(f.graph.State().m_layout, 125) - 3);
    CHECK(nine->colour == Rgb(153, 153, 153));

    // The values line shows frequency, Q to two places and gain to one, and starts 50 pixels left
    // of the peak.
    const DrawStep* info = FindText(list, "F:1000 Q:4.32 G:3.0");
    REQUIRE(info);
    CHECK(info->ax == 573);
    CHECK(info->ay == 77);

    // Each marker letter starts 5 pixels left of its filter's column. For the 1000 Hz high-pass
    // that is 623 - 5 = 618, and for the 10000 Hz low-pass at x 941 it is 936.
    const DrawStep* h = FindText(list, "H");
    const DrawStep* l = FindText(list, "L");
    REQUIRE(h);
    REQUIRE(l);
    CHECK(h->ax == 618);
    CHECK(h->ay == 88);
    CHECK(l->ax == 936);
    CHECK(l->ay == 92);
    CHECK(FindText(list, "F:1000 ") == nullptr);  // no marker highlighted

    // A cut's values stand above it; near the edges they are held inside.
    f.Band(17, 20000, 4.32, 200).Refresh();
    f.graph.SelectBand(17);
    // Raw 200 is -5.0 dB. At the right edge the text is held to start 150 pixels inside the plot,
    // 20 pixels above the dip.
    const DrawStep* cut = FindText(f.Paint(), "F:20000 Q:4.32 G:-5.0");
    REQUIRE(cut);
    CHECK(cut->ax == 1037 - 150);
    CHECK(cut->ay == YOfGain(f.graph.State().m_layout, -5.0) - 20);
}

TEST_CASE("marker of a highlighted filter and filters outside the range") {
    GraphFixture f;
    f.HighPass(0, FILTER_BUTTERWORTH, 3).LowPass(25000, FILTER_BUTTERWORTH, SLOPE_OFF);
    f.Refresh();
    // Selecting handle 0 lights the high-pass letter and adds its values text.
    f.graph.SelectFilterHandle(0, false);
    const DisplayList& list = f.Paint();
    const DrawStep* h = FindText(list, "H");
    REQUIRE(h);
    CHECK(h->ax == 78);  // 0 Hz: where 20 Hz lies
    CHECK(h->colour == Rgb(240, 240, 240));
    const DrawStep* text = FindText(list, "F:0 ");
    REQUIRE(text);
    CHECK(text->ax == 85);  // held to left + 2
    CHECK(text->ay == 126 - 38 - 15);
    const DrawStep* l = FindText(list, "L");
    REQUIRE(l);  // an off filter keeps its marker
    // The 25000 Hz low-pass is not held to 20000 Hz. Its letter is placed from the column computed
    // for 25000 Hz itself, beyond the right edge.
    CHECK(l->ax == XOfFrequency(f.graph.State().m_layout, 25000) - 5);
}

// At 192 dpi the grid starts with one full-width fill in the background colour. It then draws four
// solid lines and 31 dotted ones, with labels placed from the layout's edges and 0 dB line.
TEST_CASE("grid: edges, dotted decades, labels and fonts by DPI band") {
    GraphFixture f(1900, 300, 192);
    f.Refresh();
    const DisplayList& list = f.Paint();
    const GraphLayout& l = f.graph.State().m_layout;
    CHECK(list.steps[0].kind == Draw::FillRect);
    CHECK(list.steps[0].colour == Rgb(26, 24, 24));
    CHECK(list.steps[0].bx == 1900);
    int dotted = 0, solid = 0;
    for (const DrawStep& s : list.steps) {
        if (s.kind != Draw::Line) continue;
        (s.pen == PenStyle::Dot ? dotted : solid)++;
        if (s.pen == PenStyle::Dot) CHECK(s.colour == Rgb(59, 70, 53));
    }
    CHECK(dotted == 26 + 5);
    CHECK(solid == 4);
    const DrawStep* k20 = FindText(list, "20K");
    REQUIRE(k20);
    CHECK(k20->ax == l.right - 16);
    CHECK(k20->ay == l.bottom + 4);
    const DrawStep* zero = FindText(list, "0dB");
    REQUIRE(zero);
    CHECK(zero->ax == l.left - 48);  // 24 pixels scaled to 192 dpi
    CHECK(zero->ay == l.zeroDbY - 6);
    CHECK(FindText(list, "-15")->ay == l.bottom - 8);
    // Fonts scale with the DPI band: grid text is 18 high, and band numbers are 24 against 16 at
    // 96 dpi.
    CHECK(list.fonts[FONT_GRID].height == 18);
    CHECK(list.fonts[FONT_BAND_NUMBER].height == 24);
    CHECK(list.fonts[FONT_GRID].weight == 500);
}

// A window keeps the background's pixels while these steps stay the same, so
// they hold the fill and the grid and nothing that a selection, a hover,
// the overlays or the curves change.
TEST_CASE("the background steps are the fill and the grid, whatever the curves and the selection") {
    GraphFixture f;
    f.Refresh();
    const DisplayList plain = f.Paint();
    // The prefix holds one fill, four solid lines, 26 + 5 dotted lines and 10 + 7 grid-font
    // labels. The loop checks that every fill, line and grid-font text falls inside that prefix
    // and nothing else does.
    REQUIRE(plain.backgroundSteps == 1 + 4 + 26 + 5 + 10 + 7);
    for (size_t i = 0; i < plain.steps.size(); ++i) {
        const DrawStep& s = plain.steps[i];
        const bool grid = s.kind == Draw::FillRect || s.kind == Draw::Line || (s.kind == Draw::Text && s.font == FONT_GRID);
        CHECK(grid == (i < plain.backgroundSteps));
    }
    // A copy of the unchanged prefix that each change is compared against.
    const std::vector<DrawStep> background(plain.steps.begin(), plain.steps.begin() + static_cast<std::ptrdiff_t>(plain.backgroundSteps));

    const struct {
        const char* what;
        void (*change)(GraphFixture&);
    } changes[] = {
        {"band selected", [](GraphFixture& g) { g.graph.SelectBand(12); }},
        {"filter selected", [](GraphFixture& g) { g.graph.SelectFilterHandle(1, false); }},
        {"band hovered and dragged", [](GraphFixture& g) {
             g.graph.OnMouseMove({623, 69});
             g.graph.OnLButtonDown({623, 69});
             g.graph.OnMouseMove({640, 30});
         }},
        {"overlays and boosted bands", [](GraphFixture& g) {
             g.m->overlayMask = 0xFFFF;
             // Raw 20 is +13 dB and raw 280 is -13 dB, so one boosts an overlaid channel's band
             // and the other cuts a band of channel 0.
             g.m->eqGain[3][5] = 20, g.m->eqGain[0][10] = 280;
             g.Refresh();
         }},
    };
    // Each change starts from a fresh fixture, so the changes cannot affect one another. The
    // prefix must match step for step.
    for (const auto& c : changes) {
        CAPTURE(c.what);
        GraphFixture g;
        g.Refresh();
        c.change(g);
        const DisplayList& list = g.Paint();
        REQUIRE(list.backgroundSteps == background.size());
        CHECK(std::equal(background.begin(), background.end(), list.steps.begin()));
    }
}

// Below 38 rows the layout is unusable, so the paint stops after the fill and that single step is
// the whole background.
TEST_CASE("a control under 38 pixels high paints its background only") {
    GraphFixture f(1100, 37, 96);
    f.Refresh();
    const DisplayList& list = f.Paint();
    REQUIRE(list.steps.size() == 1);
    CHECK(list.steps[0].kind == Draw::FillRect);
    CHECK(list.backgroundSteps == 1);
}

}  // namespace kestra
