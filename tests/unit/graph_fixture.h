// A model at its start-up defaults handed to a graph as the main window's
// refresh does, with the plot size, DPI band and mode of the case.
#pragma once

#include <memory>

#include "graph/response_graph.h"
#include "model/defaults.h"

namespace kestra {

struct GraphFixture {
    std::unique_ptr<Model> m = std::make_unique<Model>();
    Spectrum graph{*m};
    GraphRect client{0, 0, 1100, 150};
    int peqMode = 1;

    GraphFixture() { ResetAllParameters(*m); }
    GraphFixture(int width, int height, int dpi) : GraphFixture() {
        client = {0, 0, width, height};
        graph.SetScreenDpi(dpi);
    }
    // One band of channel 0.
    GraphFixture& Band(int b, int hz, double q, int raw) {
        m->eqFreq[0][b] = hz;
        m->eqQ[0][b] = q;
        m->eqGain[0][b] = raw;
        return *this;
    }
    GraphFixture& HighPass(int hz, int type, int slope) {
        m->hpfFreq[0] = hz, m->hpfType[0] = type, m->hpfSlope[0] = slope;
        return *this;
    }
    GraphFixture& LowPass(int hz, int type, int slope) {
        m->lpfFreq[0] = hz, m->lpfType[0] = type, m->lpfSlope[0] = slope;
        return *this;
    }
    void Refresh() { RefreshGraph(graph, *m, client, peqMode, false); }
    // A paint, after which the points, handle offsets and curves are current.
    DisplayList& Paint(CurveSink* sink = nullptr) {
        graph.Paint(list, client, sink);
        return list;
    }
    DisplayList list;
};

}  // namespace kestra
