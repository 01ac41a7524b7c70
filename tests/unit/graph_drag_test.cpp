// Hover, grab and drag on the graph, and the hook that keeps a drag going.
#include <doctest/doctest.h>

#include "graph_fixture.h"
#include "link/sync_graph.h"

namespace kestra {

namespace {

// A DragHook that counts every Install call and lets a test make installing fail through refuse;
// installed holds what the last Install returned until Remove clears it.
struct FakeHook : DragHook {
    bool refuse = false;
    bool installed = false;
    int installs = 0;
    // Counts the attempt before deciding, so installs also rises for a refused install; the return
    // value is what the graph takes as success or failure.
    bool Install(const GraphLayout&) override {
        ++installs;
        installed = !refuse;
        return installed;
    }
    void Remove() override { installed = false; }
};

// Flat channel, band index 17 at 1000 Hz hovered by a move over its peak.
struct DragFixture : GraphFixture {
    FakeHook hook;
    // The paint has to come before the move, because it makes the band points current. Only then
    // can the move to (623, 69) find band 17's peak and hover it: that is 1000 Hz on the 0 dB line
    // of the 1100 by 150 plot. Mode 1 is parametric and 0 is graphic.
    explicit DragFixture(int mode = 1) {
        peqMode = mode;
        graph.SetDragHook(&hook);
        Refresh();
        Paint();
        graph.OnMouseMove({623, 69});
    }
    const GraphState& s() const { return graph.State(); }
};

}  // namespace

TEST_CASE("dragging a band's peak: gain by the pixel, frequency in parametric mode only") {
    for (int mode : {0, 1}) {
        CAPTURE(mode);
        DragFixture f(mode);
        REQUIRE(f.s().m_hoverBand == 17);
        f.graph.OnLButtonDown({623, 69});
        CHECK(f.s().m_dragBand == 17);
        CHECK(f.s().m_selBand == 17);
        CHECK(f.hook.installed);
        f.graph.OnMouseMove({623, 50});
        CHECK(f.s().m_gainDb[17] == 5.0);
        CHECK(f.s().m_freq[17] == (mode == 1 ? 998 : 1000));
        CHECK(f.graph.BandQs()[17] == 4.32);
        // Above the plot the gain keeps its last value.
        f.graph.OnMouseMove({623, -40});
        CHECK(f.s().m_gainDb[17] == 5.0);
        // Button-up ends the drag and removes the hook, which leaves m_hookInstalled at 0.
        f.graph.OnLButtonUp({623, -40});
        CHECK(f.s().m_dragBand == -1);
        CHECK_FALSE(f.hook.installed);
        CHECK(f.s().m_hookInstalled == 0);
    }
}

// x 83 and x 1037 are the plot's left and right edges. A band dragged out to x -300 keeps its last
// frequency instead of clamping to 20 Hz, unlike a filter marker.
TEST_CASE("parametric band drag: the plot edges give 20 and 20000 Hz, past them the frequency stays") {
    DragFixture f;
    f.graph.OnLButtonDown({623, 69});
    f.graph.OnMouseMove({83, 69});
    CHECK(f.graph.BandFrequencies()[17] == 20);
    f.graph.OnMouseMove({400, 69});
    const int inside = f.graph.BandFrequencies()[17];
    f.graph.OnMouseMove({-300, 69});
    CHECK(f.graph.BandFrequencies()[17] == inside);
    f.graph.OnMouseMove({1037, 69});
    CHECK(f.graph.BandFrequencies()[17] == 20000);
}

// In this 994 by 151 layout the 0 dB line is at y 70 and the top at y 12, which are 58 rows apart.
// That is three 19-pixel steps plus the spare row, and it still reads as +15.0 dB.
TEST_CASE("a grab on the top row of a plot one pixel taller than six steps gives +15.0 dB") {
    GraphFixture f(994, 151, 96);
    FakeHook hook;
    f.graph.SetDragHook(&hook);
    f.Refresh();
    f.Paint();
    const GraphPoint peak = f.graph.Bezier().BandPoints(17).p[3];
    CHECK(peak.y == 70);
    f.graph.OnMouseMove(peak);
    f.graph.OnLButtonDown(peak);
    f.graph.OnMouseMove({peak.x, 12});
    CHECK(f.graph.BandGains()[17] == 15.0);
}

// Only the hovered band can be grabbed. Band 18's peak is pressed without a move over it first, so
// no drag starts and no hook install is even tried.
TEST_CASE("a peak that is not highlighted grabs nothing") {
    DragFixture f;
    const GraphPoint other = f.graph.Bezier().BandPoints(18).p[3];
    f.graph.OnLButtonDown(other);
    CHECK(f.s().m_dragBand == -1);
    CHECK(f.hook.installs == 0);
}

TEST_CASE("Q handles of the selected band: boxes, offsets and the Q they give") {
    struct Case { GraphPoint press; int side; int moveX; double q; };
    const Case cases[] = {
        {{699, 69}, 1, 693, 5.0},   {{716, 74}, 1, 643, 10.0}, {{716, 69}, 1, 2000, 0.1},
        {{529, 69}, -1, 585, 10.0}, {{546, 63}, -1, 486, 0.1}, {{546, 63}, -1, 535, 5.0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.press.x);
        CAPTURE(c.moveX);
        DragFixture f;
        f.graph.SelectBand(17);
        f.Paint();
        CHECK(f.s().m_qHandleOffset == 56);
        f.graph.OnLButtonDown(c.press);
        CHECK(f.s().m_dragQSide == c.side);
        f.graph.OnMouseMove({c.moveX, 69});
        CHECK(f.graph.BandQs()[17] == c.q);
        // Button-up ends a Q drag and sets the side back to 0.
        f.graph.OnLButtonUp({c.moveX, 69});
        CHECK(f.s().m_dragQSide == 0);
    }
    DragFixture f;
    f.graph.SelectBand(17);
    f.Paint();
    // Each of these points lies one pixel outside a box: right of 716, below 74, left of 699 and
    // right of 546.
    for (GraphPoint miss : {GraphPoint{717, 69}, GraphPoint{699, 75}, GraphPoint{698, 69}, GraphPoint{547, 69}}) {
        f.graph.OnLButtonDown(miss);
        CHECK(f.s().m_dragQSide == 0);
    }
    // After a drag to Q 10.0 the next paint moves the right handle to 642..659.
    f.graph.OnLButtonDown({699, 69});
    f.graph.OnMouseMove({600, 69});
    f.graph.OnLButtonUp({600, 69});
    f.Paint();
    CHECK(f.s().m_qHandleOffset == -1);
    f.graph.OnLButtonDown({641, 69});
    CHECK(f.s().m_dragQSide == 0);
    f.graph.OnLButtonDown({642, 69});
    CHECK(f.s().m_dragQSide == 1);
    f.graph.OnLButtonDown({659, 69});
    CHECK(f.s().m_dragQSide == 1);
    f.graph.OnLButtonDown({660, 69});
    CHECK(f.s().m_dragQSide == 0);
}

// In graphic mode the hidden right handle still takes a press 20 pixels past the offset and
// installs the hook. The move then leaves Q at 4.32.
TEST_CASE("graphic mode: a press on a hidden Q handle holds the hook but changes no Q") {
    DragFixture f(0);
    f.graph.SelectBand(17);
    f.Paint();
    const int d = f.s().m_qHandleOffset;
    f.graph.OnLButtonDown({623 + d + 20, 69});
    CHECK(f.s().m_dragQSide == 1);
    CHECK(f.hook.installed);
    f.graph.OnMouseMove({700, 69});
    CHECK(f.graph.BandQs()[17] == 4.32);
    f.graph.OnLButtonUp({700, 69});
    CHECK_FALSE(f.hook.installed);
}

// Index 0 is the high-pass marker, 1 is the low-pass marker and -1 is no hit. The high-pass box
// spans x 78..87 and reaches down to y 101. The low-pass box starts at x 1032, 5 pixels left of
// the right edge.
TEST_CASE("filter markers: hover, box edges and drags past the plot") {
    DragFixture f;
    struct Case { GraphPoint pt; int hit; };
    for (const Case c : {Case{{78, 88}, 0}, Case{{87, 100}, 0}, Case{{88, 100}, -1}, Case{{87, 101}, 0}, Case{{87, 102}, -1},
                         Case{{77, 88}, -1}, Case{{1032, 92}, 1}, Case{{1032, 106}, -1}}) {
        CAPTURE(c.pt.x);
        CAPTURE(c.pt.y);
        CHECK(f.graph.HitTestFilterHandle(c.pt) == c.hit);
    }
    // Hovering a marker drops the band hover that the fixture set up.
    f.graph.OnMouseMove({80, 90});
    CHECK(f.s().m_hoverMarker == 0);
    CHECK(f.s().m_hoverBand == -1);

    f.graph.OnLButtonDown({80, 90});
    CHECK(f.s().m_dragFilter == 0);
    // x 623 gives 998 Hz here too, the same column-to-frequency reading a band drag uses.
    f.graph.OnMouseMove({623, 90});
    CHECK(f.graph.GetHighPassFrequency() == 998);
    CHECK(f.s().m_selFilter == 0);
    // Unlike a band, a filter dragged past the plot clamps to 20000 Hz or 20 Hz, whatever the y.
    f.graph.OnMouseMove({1100, 300});
    CHECK(f.graph.GetHighPassFrequency() == 20000);
    f.graph.OnMouseMove({-40, -5});
    CHECK(f.graph.GetHighPassFrequency() == 20);
    f.graph.OnLButtonUp({-40, -5});
    CHECK(f.s().m_dragFilter == -1);
    // Only the high-pass moved; the low-pass keeps 20000 Hz.
    CHECK(f.graph.GetLowPassFrequency() == 20000);
}

// A refused Install does not stop the drag. With m_hookInstalled at 0 the drag still follows moves
// over the control and ends at button-up.
TEST_CASE("a refused hook: the drag goes on over the control and ends at the next button-up") {
    DragFixture f;
    f.hook.refuse = true;
    f.graph.OnLButtonDown({623, 69});
    CHECK(f.s().m_hookInstalled == 0);
    CHECK(f.s().m_dragBand == 17);
    f.graph.OnMouseMove({623, 50});
    CHECK(f.graph.BandGains()[17] == 5.0);
    f.graph.OnLButtonUp({623, 50});
    CHECK(f.s().m_dragBand == -1);
    // The next grab tries again.
    f.hook.refuse = false;
    // After the +5 dB drag the peak stands at y 50, so this move hovers the band again before the
    // press.
    f.graph.OnMouseMove({623, 50});
    f.graph.OnLButtonDown({623, 50});
    // Two attempts in all: the refused one and this one.
    CHECK(f.hook.installs == 2);
    CHECK(f.s().m_hookInstalled == 1);
    // Closing the window mid-drag removes it.
    f.graph.RemoveDragHook();
    CHECK_FALSE(f.hook.installed);
    CHECK(f.s().m_hookInstalled == 0);
}

// A 30-pixel height is under the 38 rows a usable layout needs, so input is dropped before any
// hover, grab, hook install or redraw.
TEST_CASE("a press and a move on a control under 38 pixels high do nothing") {
    GraphFixture f(1100, 30, 96);
    FakeHook hook;
    f.graph.SetDragHook(&hook);
    f.Refresh();
    f.Paint();
    const int redraws = f.graph.RedrawCount();
    f.graph.OnMouseMove({623, 10});
    f.graph.OnLButtonDown({623, 10});
    CHECK(f.graph.State().m_dragBand == -1);
    CHECK(f.graph.State().m_hoverBand == -1);
    CHECK(hook.installs == 0);
    CHECK(f.graph.RedrawCount() == redraws);
}

TEST_CASE("a press on both a Q handle and a marker: the marker's move deselects the band, and the Q drag stops") {
    DragFixture f;
    // Band index 17 at 540 Hz, -5.5 dB: its right Q handle lies over the "H" of a 1000 Hz high-pass.
    f.Band(17, 540, 4.32, 205).HighPass(1000, FILTER_BUTTERWORTH, 3).Refresh();
    f.graph.SelectBand(17);
    f.Paint();
    // One press at (620, 90) starts two drags at once: the right Q handle and the high-pass
    // marker.
    f.graph.OnLButtonDown({620, 90});
    CHECK(f.s().m_dragQSide == 1);
    CHECK(f.s().m_dragFilter == 0);
    // After this move Q is at 0.1 and the marker drag has selected the filter, which clears the
    // band selection.
    f.graph.OnMouseMove({660, 90});
    CHECK(f.graph.BandQs()[17] == 0.1);
    CHECK(f.s().m_selBand == -1);
    // With the band deselected the Q drag no longer acts, so Q stays at 0.1 while the high-pass
    // keeps following x.
    f.graph.OnMouseMove({600, 90});
    CHECK(f.graph.BandQs()[17] == 0.1);
    CHECK(f.graph.GetHighPassFrequency() == FrequencyOfX(f.s().m_layout, 600));
    f.graph.OnLButtonUp({600, 90});
}

// The link mask 0b101 covers channel indexes 0 and 2. A +5.0 dB drag reaches both of them as raw
// 100, since each dB is 10 raw below 150. Index 1 keeps 150, and parametric mode carries the 998
// Hz across as well.
TEST_CASE("a dragged gain reaches the model through timer 7, for the channel's link group") {
    DragFixture f;
    f.m->linkGroups[0] = 0b101;  // CH1 and CH3
    f.graph.OnLButtonDown({623, 69});
    f.graph.OnMouseMove({623, 50});
    f.graph.OnLButtonUp({623, 50});
    struct NoUi : GraphSyncUi {} ui;
    CHECK(GraphSyncTick(*f.m, f.graph, ui).taken);
    CHECK(f.m->eqGain[0][17] == 100);
    CHECK(f.m->eqGain[2][17] == 100);
    CHECK(f.m->eqGain[1][17] == 150);
    CHECK(f.m->eqFreq[0][17] == 998);
}

}  // namespace kestra
