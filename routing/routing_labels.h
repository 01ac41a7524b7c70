// The routing grid's labels follow the source the processor plays: the shared
// label groups are renamed (Hi/Low, Opt/COA) and the labels of the old and the
// new source are repainted, so the colour handler greys the one and lights
// the other.
#pragma once

#include <cstdint>

#include "eq/eq_view.h"

namespace kestra {

// The source-dependent texts of one output's labels for source s (1: Hi.1-Hi.6,
// 7: Low.1-Low.6, 5: Opt-L/Opt-R, 8: COA-L/COA-R; any other: nothing), each
// label given its text and then repainted, in input order.
EqView RoutingRowLabels(int output, int source);

struct RoutingLabelPlan {
    EqView view;
    uint8_t labelMode = 0;

    bool operator==(const RoutingLabelPlan&) const = default;
};

// After the source changed from oldSource to newSource: first every handled
// output's labels of the old source, then those of the new (all 16 outputs,
// CH1 alone on 16 outputs, where its labels name the rows of the whole
// grid), with the label mode that the new texts stand for.
RoutingLabelPlan PlanInputSourceLabels(int oldSource, int newSource, int deviceType, uint8_t labelMode);

}  // namespace kestra
