// The routing grid's cells: a click flips one input of one output, mirrored
// into a bridged partner, and names the cells to repaint.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "eq/eq_view.h"
#include "model/model.h"
#include "res/control_ids.h"

namespace kestra {

struct RoutingCell {
    int output;
    int input;  // InputChannel

    bool operator==(const RoutingCell&) const = default;
};

// AUX3 and AUX4 have a bit but nothing that shows it, so their cells take no click.
constexpr bool IsClickableRoutingInput(int input) { return input >= 0 && input < INPUT_COUNT && input != 14 && input != 15; }

constexpr int ROUTING_CLICK_CELLS = CHANNEL_COUNT * (INPUT_COUNT - 2);
// Labels of CH1-CH12 for inputs 0-13 stand for their cell; the others take no click.
constexpr int ROUTING_LABEL_CLICK_OUTPUTS = 12;
constexpr int ROUTING_LABEL_CLICK_INPUTS = 14;

namespace detail {
template <std::size_t N>
constexpr std::array<int, N> PickIds(const res::RoutingIds& table, int outputs, int inputs, bool clickableOnly)
{
    std::array<int, N> ids{};
    std::size_t n = 0;
    for (int o = 0; o < outputs; ++o)
        for (int b = 0; b < inputs; ++b)
            if (!clickableOnly || IsClickableRoutingInput(b))
                ids[n++] = table[static_cast<std::size_t>(o)][static_cast<std::size_t>(b)];
    return ids;
}
}  // namespace detail

// The 288 cells that take a click, for one handler over all of them.
inline constexpr auto ROUTING_CELL_CLICK_IDS =
    detail::PickIds<ROUTING_CLICK_CELLS>(res::ROUTING_CELL_IDS, CHANNEL_COUNT, INPUT_COUNT, true);
// The 168 labels that act as their cell.
inline constexpr auto ROUTING_LABEL_CLICK_IDS =
    detail::PickIds<ROUTING_LABEL_CLICK_OUTPUTS * ROUTING_LABEL_CLICK_INPUTS>(
        res::ROUTING_LABEL_IDS, ROUTING_LABEL_CLICK_OUTPUTS, ROUTING_LABEL_CLICK_INPUTS, false);

// The clickable cell a control id names; none for any other id, AUX3's and AUX4's included.
std::optional<RoutingCell> RoutingCellOfId(int id);
// The cell a label click acts on: none for labels without a click, and none
// for CH1's labels on 16 outputs, where they name the rows of the whole grid.
std::optional<RoutingCell> RoutingCellOfLabel(int id, int deviceType);

// The cell operation: flips the input's bit in the output's routing word; in
// a pair bridged with BRIDGE_BASIS_FIRST the partner's bit takes the same new
// state (set or cleared, never toggled). The view invalidates the partner's
// cell first, then the clicked one. A cell without a click changes nothing.
EqView ClickRoutingCell(Model& m, int output, int input);

}  // namespace kestra
