/*
 * Builds the view commands that rename and repaint routing-grid labels when the input source
 * changes. RoutingRowLabels gives one output's source-dependent texts. PlanInputSourceLabels walks
 * the old source's label groups and then the new source's, adding repaints or full relabels. It
 * also updates the label-mode bits that record which texts are on screen.
 */
#include "routing/routing_labels.h"

#include <cstddef>
#include <initializer_list>

#include "model/model.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

constexpr uint8_t LOW_LEVEL_LABELS = 1;  // inputs 0-5 read Low.1-Low.6
constexpr uint8_t COAXIAL_LABELS = 2;    // inputs 8, 9 read COA-L, COA-R

// Both tables are indexed by input 0..5, so input b of a Hi or Low source takes entry b.
constexpr int HI_TEXTS[] = {IDS_IN_HI1, IDS_IN_HI2, IDS_IN_HI3, IDS_IN_HI4, IDS_IN_HI5, IDS_IN_HI6};
constexpr int LOW_TEXTS[] = {IDS_IN_LOW1, IDS_IN_LOW2, IDS_IN_LOW3, IDS_IN_LOW4, IDS_IN_LOW5, IDS_IN_LOW6};

int LabelId(int output, int input)
{
    return res::ROUTING_LABEL_IDS[static_cast<std::size_t>(output)][static_cast<std::size_t>(input)];
}

void Repaint(EqView& view, int output, std::initializer_list<int> inputs)
{
    for (int b : inputs) view.push_back({EqViewCommand::REDRAW_AREA, LabelId(output, b), 0, {}});
}

void Repaint(EqView& view, int output, int first, int last)
{
    // The range is inclusive: first 0 and last 5 repaint six labels.
    for (int b = first; b <= last; ++b) view.push_back({EqViewCommand::REDRAW_AREA, LabelId(output, b), 0, {}});
}

// These are the labels of Hi.7-Hi.12 (inputs 12, 13 and 16-19), which are only repainted and never
// get new texts.
void RepaintUpperHi(EqView& view, int output) { Repaint(view, output, {12, 13, 16, 17, 18, 19}); }

void Relabel(EqView& view, int output, int source)
{
    const EqView row = RoutingRowLabels(output, source);
    view.insert(view.end(), row.begin(), row.end());
}

}  // namespace

EqView RoutingRowLabels(int output, int source)
{
    EqView view;
    const auto label = [&](int input, int text) {
        view.push_back({EqViewCommand::SET_STRING, LabelId(output, input), text, {}});
        view.push_back({EqViewCommand::REDRAW_AREA, LabelId(output, input), 0, {}});
    };
    // Sources 1 and 7 share the six labels of inputs 0-5, and sources 5 and 8 share the pair of
    // inputs 8 and 9.
    if (source == 1 || source == 7)
        for (int b = 0; b < 6; ++b) label(b, (source == 7 ? LOW_TEXTS : HI_TEXTS)[b]);
    else if (source == 5 || source == 8) {
        label(8, source == 8 ? IDS_IN_COA_L : IDS_IN_OPT_L);
        label(9, source == 8 ? IDS_IN_COA_R : IDS_IN_OPT_R);
    }
    return view;
}

RoutingLabelPlan PlanInputSourceLabels(int oldSource, int newSource, int deviceType, uint8_t labelMode)
{
    RoutingLabelPlan plan{{}, labelMode};
    // On 16 outputs only row 0 is handled.
    const int outputs = deviceType == DEVICE_16CH ? 1 : CHANNEL_COUNT;
    EqView& v = plan.view;
    // The old source's labels go grey.
    for (int o = 0; o < outputs; ++o) {
        switch (oldSource) {
        case 2: Repaint(v, o, {6, 7}); break;
        case 3: Repaint(v, o, {10, 11}); break;
        case 5:
        case 8: Repaint(v, o, {8, 9}); break;
        case 7:
            // Every type: the layout's "H/L" texts give way to "Hi" here too.
            plan.labelMode &= static_cast<uint8_t>(~LOW_LEVEL_LABELS);
            Relabel(v, o, 1);
            RepaintUpperHi(v, o);
            break;
        default:
            // For any other old source, inputs 0-5 are repainted here only when the new source
            // will not repaint or relabel them itself.
            if (newSource != 1 && newSource != 7) Repaint(v, o, 0, 5);
            RepaintUpperHi(v, o);
            break;
        }
    }
    // The new source's labels light up.
    for (int o = 0; o < outputs; ++o) {
        switch (newSource) {
        case 1:
            plan.labelMode &= static_cast<uint8_t>(~LOW_LEVEL_LABELS);
            // Only the 12-channel type rewrites the texts; other types just repaint, so the texts
            // their layout gave stay.
            if (deviceType == DEVICE_12CH)
                Relabel(v, o, 1);
            else
                Repaint(v, o, 0, 5);
            RepaintUpperHi(v, o);
            break;
        case 7:
            plan.labelMode |= LOW_LEVEL_LABELS;
            // On other types source 7 only sets the bit and adds no command.
            if (deviceType == DEVICE_12CH) Relabel(v, o, 7);
            break;
        case 2: Repaint(v, o, {6, 7}); break;
        case 3: Repaint(v, o, {10, 11}); break;
        case 5:
        case 8:
            // From 5 to 8 on 12 channels: the old pass repaints inputs 8 and 9, then this pass
            // sets COAXIAL_LABELS and relabels them COA-L and COA-R.
            if (newSource == 8)
                plan.labelMode |= COAXIAL_LABELS;
            else
                plan.labelMode &= static_cast<uint8_t>(~COAXIAL_LABELS);
            if (deviceType == DEVICE_12CH)
                Relabel(v, o, newSource);
            else
                Repaint(v, o, {8, 9});
            break;
        default: break;
        }
    }
    return plan;
}

}  // namespace kestra
