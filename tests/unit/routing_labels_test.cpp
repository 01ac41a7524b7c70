// The routing labels after a change of source: the texts they are given and
// the labels repainted, in order, and the label mode they then stand for.
#include <doctest/doctest.h>

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "model/model.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "routing/routing_labels.h"

using namespace kestra;

namespace {

// Maps an output and input index to that routing label's control id.
int Label(int o, int b) { return res::ROUTING_LABEL_IDS[static_cast<std::size_t>(o)][static_cast<std::size_t>(b)]; }

// Builds the expected view one pass at a time, over the handled outputs.
struct Expect {
    // Covers count outputs starting at from: Expect{16} spans every output, and Expect{1, 4}
    // covers output 4 alone.
    explicit Expect(int count, int from = 0) : outputs(count), first(from) {}
    int outputs;
    int first;
    EqView view;

    // Emits one REDRAW_AREA per listed input, output by output, so each call is a full pass over
    // the outputs and two calls make two passes.
    Expect& Repaint(std::initializer_list<int> inputs)
    {
        for (int o = first; o < first + outputs; ++o)
            for (int b : inputs) view.push_back({EqViewCommand::REDRAW_AREA, Label(o, b), 0, {}});
        return *this;
    }
    // Per output: some labels renamed (text, then repaint), then some repainted.
    Expect& Rename(std::initializer_list<std::pair<int, int>> texts, std::initializer_list<int> then = {})
    {
        for (int o = first; o < first + outputs; ++o) {
            for (auto [b, text] : texts) {
                // The string id travels in the command's third field, and the label's repaint
                // follows its text at once.
                view.push_back({EqViewCommand::SET_STRING, Label(o, b), text, {}});
                view.push_back({EqViewCommand::REDRAW_AREA, Label(o, b), 0, {}});
            }
            for (int b : then) view.push_back({EqViewCommand::REDRAW_AREA, Label(o, b), 0, {}});
        }
        return *this;
    }
};

// The inputs of Hi.7, Hi.8 and Hi.9 to Hi.12.
const std::initializer_list<int> UPPER_HI = {12, 13, 16, 17, 18, 19};
// Inputs 0 to 5 paired with the Hi.1-Hi.6 string ids; LOW_TEXTS pairs the same inputs with
// Low.1-Low.6.
const std::initializer_list<std::pair<int, int>> HI_TEXTS = {{0, IDS_IN_HI1}, {1, IDS_IN_HI2}, {2, IDS_IN_HI3},
                                                             {3, IDS_IN_HI4}, {4, IDS_IN_HI5}, {5, IDS_IN_HI6}};
const std::initializer_list<std::pair<int, int>> LOW_TEXTS = {{0, IDS_IN_LOW1}, {1, IDS_IN_LOW2}, {2, IDS_IN_LOW3},
                                                              {3, IDS_IN_LOW4}, {4, IDS_IN_LOW5}, {5, IDS_IN_LOW6}};

}  // namespace

TEST_CASE("Relabelling the routing grid after a change of source")
{
    struct Case {
        const char* name;
        int from, to, deviceType;
        uint8_t modeBefore, modeAfter;
        EqView view;
    };
    // The expected modes act as bits. Low sets bit 0 (0 to 1, while 3 back to High gives 2),
    // Coaxial sets bit 1 (0 to 2, while 3 back to Optical gives 1), and other moves keep the mode.
    // On 16 outputs only CH1 is touched, and each output gets its whole pass before the next.
    const Case cases[] = {
        {"AUX to BT: repaints only, every output", 2, 3, DEVICE_12CH, 0, 0,
         Expect{16}.Repaint({6, 7}).Repaint({10, 11}).view},
        {"AUX to BT on 16 outputs: CH1 alone", 2, 3, DEVICE_16CH, 0, 0, Expect{1}.Repaint({6, 7}).Repaint({10, 11}).view},
        {"High to Low on 12 outputs: Low.1-Low.6, upper Hi greyed", 1, 7, DEVICE_12CH, 0, 1,
         Expect{16}.Rename({}, UPPER_HI).Rename(LOW_TEXTS).view},
        {"Low back to High on 12 outputs", 7, 1, DEVICE_12CH, 3, 2,
         Expect{16}.Rename(HI_TEXTS, UPPER_HI).Rename(HI_TEXTS, UPPER_HI).view},
        {"Low to High on 8 outputs writes Hi over H/L", 7, 1, DEVICE_8CH, 1, 0,
         Expect{16}.Rename(HI_TEXTS, UPPER_HI).Repaint({0, 1, 2, 3, 4, 5, 12, 13, 16, 17, 18, 19}).view},
        {"High to Low off 12 outputs: only the bit", 1, 7, DEVICE_10CH, 0, 1, Expect{16}.Rename({}, UPPER_HI).view},
        {"Optical to Coaxial on 12 outputs", 5, 8, DEVICE_12CH, 0, 2,
         Expect{16}.Repaint({8, 9}).Rename({{8, IDS_IN_COA_L}, {9, IDS_IN_COA_R}}).view},
        {"Coaxial to Optical on 12 outputs", 8, 5, DEVICE_12CH, 3, 1,
         Expect{16}.Repaint({8, 9}).Rename({{8, IDS_IN_OPT_L}, {9, IDS_IN_OPT_R}}).view},
        {"Optical to Coaxial elsewhere: mode and repaint", 5, 8, DEVICE_8CH, 0, 2,
         Expect{16}.Repaint({8, 9}).Repaint({8, 9}).view},
        {"High to source 4 lights nothing", 1, 4, DEVICE_12CH, 0, 0,
         Expect{16}.Rename({}, {0, 1, 2, 3, 4, 5, 12, 13, 16, 17, 18, 19}).view},
        {"source 6 to High", 6, 1, DEVICE_12CH, 0, 0, Expect{16}.Rename({}, UPPER_HI).Rename(HI_TEXTS, UPPER_HI).view},
        {"a code outside 1..8 to BT", 0, 3, DEVICE_6CH, 0, 0,
         Expect{16}.Rename({}, {0, 1, 2, 3, 4, 5, 12, 13, 16, 17, 18, 19}).Repaint({10, 11}).view},
        {"BT to a code outside 1..8", 3, 200, DEVICE_6CH, 2, 2, Expect{16}.Repaint({10, 11}).view},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // The plan takes the old and new source, the device type and the mode in force, and
        // returns the new mode with its ordered commands.
        const RoutingLabelPlan plan = PlanInputSourceLabels(c.from, c.to, c.deviceType, c.modeBefore);
        CHECK(plan.labelMode == c.modeAfter);
        // Comparing sizes first gives a short failure when only the command count is wrong.
        CHECK(plan.view.size() == c.view.size());
        CHECK(plan.view == c.view);
    }
}

TEST_CASE("One output's source texts: only 1, 7, 5 and 8 write any")
{
    // RoutingRowLabels(output, source) renames one output's row: Low texts for 7, Hi texts for 1,
    // coaxial texts for 8 and optical for 5, each text followed by its repaint.
    CHECK(RoutingRowLabels(4, 7) == Expect{1, 4}.Rename(LOW_TEXTS).view);
    CHECK(RoutingRowLabels(15, 1) == Expect{1, 15}.Rename(HI_TEXTS).view);
    CHECK(RoutingRowLabels(0, 8) == Expect{1}.Rename({{8, IDS_IN_COA_L}, {9, IDS_IN_COA_R}}).view);
    CHECK(RoutingRowLabels(2, 5) == Expect{1, 2}.Rename({{8, IDS_IN_OPT_L}, {9, IDS_IN_OPT_R}}).view);
    // Every other source, including 0 and 9, writes nothing, not even a repaint.
    for (int source : {0, 2, 3, 4, 6, 9})
        CHECK(RoutingRowLabels(1, source).empty());
}
