// The channel strip's two heaviest clicks: a link button that makes a free
// channel join a group of fifteen, so the leader's equaliser and crossover go
// to fifteen members with a graph refresh each, and a bridge switched on
// after Yes. Each figure is the rule alone and the rule with the graph
// refreshes the window then runs (the graph repaints later, on its own).
// Prints; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "busy_graph_model.h"
#include "channels/bridge_link.h"
#include "graph/response_graph.h"

using namespace kestra;

namespace {

constexpr GraphRect CLIENT{0, 0, 900, 300};

struct Figures {
    double median = 0, p99 = 0;
    size_t commands = 0;
};

// Runs `click` on a fresh copy of `start` each time; `after` gets the view.
Figures Time(const Model& start, const std::function<EqView(Model&)>& click,
             const std::function<void(const Model&, const EqView&)>& after, int runs)
{
    auto m = std::make_unique<Model>();
    std::vector<double> us;
    us.reserve(static_cast<size_t>(runs));
    Figures f;
    for (int i = 0; i < runs; ++i) {
        *m = start;
        const auto t0 = std::chrono::steady_clock::now();
        const EqView view = click(*m);
        if (after) after(*m, view);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        f.commands = view.size();
    }
    std::sort(us.begin(), us.end());
    f.median = us[us.size() / 2];
    f.p99 = us[us.size() * 99 / 100];
    return f;
}

void Print(const char* what, const Figures& alone, const Figures& withGraph)
{
    std::printf("%s (%zu window commands)\n  rule alone            median %8.2f us  p99 %8.2f us\n"
                "  with graph refreshes  median %8.2f us  p99 %8.2f us\n",
                what, alone.commands, alone.median, alone.p99, withGraph.median, withGraph.p99);
}

}  // namespace

int main()
{
    auto start = bench::BusyGraphModel();
    Spectrum graph(*start);
    graph.SetScreenDpi(96);
    // The window refreshes the graph from the model as each command asks.
    const auto refresh = [&](const Model& m, const EqView& view) {
        for (const EqViewCommand& c : view)
            if (c.kind == EqViewCommand::REFRESH_GRAPH) RefreshGraph(graph, m, CLIENT, 1, c.value != 0);
    };
    constexpr int runs = 2000;

    // CH1 current, leading CH1 to CH15; a click on the free CH16 asks, and
    // after Yes the leader's settings go to all fifteen members.
    auto linked = std::make_unique<Model>(*start);
    linked->currentChannel = 0;
    linked->linkGroups[0] = 0x7FFF;
    const auto link = [](Model& m) { return ToggleLinkMember(m, 0x8000, Answer::YES); };
    Print("link click: CH16 joins CH1's group, copied to 15 members", Time(*linked, link, {}, runs),
          Time(*linked, link, refresh, runs));

    // CH3/CH4 switched on after Yes: CH3's level, mute, crossover, phase,
    // routing, delay and equaliser copied to CH4.
    auto pair = std::make_unique<Model>(*start);
    pair->currentChannel = 3;
    pair->routing[2] = 0x000004;
    pair->routing[3] = 0x0FFFF8;
    pair->delay[2].SetValue(96);
    const auto bridge = [](Model& m) { return ToggleBridge(m, 1, Answer::YES); };
    Print("bridge switch-on: CH3 copied to CH4", Time(*pair, bridge, {}, runs), Time(*pair, bridge, refresh, runs));
    return 0;
}
