/*
 * Maps control ids of the routing grid's cells and labels back to an output and an input, and
 * toggles a cell's routing bit. In a bridged pair the new state is copied into the partner, and
 * the cells to invalidate are collected for the caller.
 */
#include "routing/routing_grid.h"

namespace kestra {

namespace {

int CellId(int output, int input)
{
    return res::ROUTING_CELL_IDS[static_cast<std::size_t>(output)][static_cast<std::size_t>(input)];
}

std::optional<RoutingCell> FindIn(const res::RoutingIds& table, int id, int outputs, int inputs)
{
    for (int o = 0; o < outputs; ++o)
        for (int b = 0; b < inputs; ++b)
            if (table[static_cast<std::size_t>(o)][static_cast<std::size_t>(b)] == id && IsClickableRoutingInput(b))
                return RoutingCell{o, b};
    return std::nullopt;
}

}  // namespace

std::optional<RoutingCell> RoutingCellOfId(int id) { return FindIn(res::ROUTING_CELL_IDS, id, CHANNEL_COUNT, INPUT_COUNT); }

std::optional<RoutingCell> RoutingCellOfLabel(int id, int deviceType)
{
    const auto cell = FindIn(res::ROUTING_LABEL_IDS, id, ROUTING_LABEL_CLICK_OUTPUTS, ROUTING_LABEL_CLICK_INPUTS);
    if (cell && cell->output == 0 && deviceType == DEVICE_16CH) return std::nullopt;
    return cell;
}

EqView ClickRoutingCell(Model& m, int output, int input)
{
    if (output < 0 || output >= CHANNEL_COUNT || !IsClickableRoutingInput(input)) return {};
    const int bit = 1 << input;
    m.routing[output] ^= bit;
    const bool on = (m.routing[output] & bit) != 0;
    EqView view;
    if (m.bridgeMode[output / 2] == BRIDGE_BASIS_FIRST) {
        // Outputs 2k and 2k+1 form pair k, and XOR with 1 gives the other one: output 5 pairs with
        // 4, and 4 with 5.
        const int partner = output ^ 1;
        // The partner is set or cleared to match, not toggled, so a pair whose bits differed ends
        // up agreeing.
        m.routing[partner] = on ? m.routing[partner] | bit : m.routing[partner] & ~bit;
        view.push_back({EqViewCommand::INVALIDATE, CellId(partner, input), 0, {}});
    }
    view.push_back({EqViewCommand::INVALIDATE, CellId(output, input), 0, {}});
    return view;
}

}  // namespace kestra
