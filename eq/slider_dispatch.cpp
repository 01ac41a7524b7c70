/*
 * Builds at compile time one table that maps each vertical slider's control id to its kind, index
 * and gain box, and searches it linearly. The rows come straight from the resource id arrays, so
 * no id is ever computed.
 */
#include "eq/slider_dispatch.h"

#include <array>
#include <cstddef>

#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

using std::size_t;

struct SliderRow {
    int id;
    SliderTarget target;
};

// This must equal the combined size of LEVEL_SLIDER_IDS, the master slider and BAND_SLIDER_IDS.
constexpr size_t SLIDER_ROWS = 16 + 1 + 31;

constexpr std::array<SliderRow, SLIDER_ROWS> MakeSliderTable()
{
    std::array<SliderRow, SLIDER_ROWS> rows{};
    size_t n = 0;
    for (size_t c = 0; c < res::LEVEL_SLIDER_IDS.size(); ++c)
        rows[n++] = {res::LEVEL_SLIDER_IDS[c], {SliderKind::CHANNEL_LEVEL, static_cast<int>(c), 0}};
    rows[n++] = {IDC_MASTER_SLIDER, {SliderKind::MASTER, 0, 0}};
    for (size_t b = 0; b < res::BAND_SLIDER_IDS.size(); ++b)
        rows[n++] = {res::BAND_SLIDER_IDS[b], {SliderKind::BAND, static_cast<int>(b), res::BAND_GAIN_EDIT_IDS[b]}};
    return rows;
}

constexpr std::array<SliderRow, SLIDER_ROWS> SLIDER_TABLE = MakeSliderTable();

}  // namespace

SliderTarget FindVerticalSlider(int controlId)
{
    for (const SliderRow& row : SLIDER_TABLE)
        if (row.id == controlId) return row.target;
    // An unknown id gets the default target: kind NONE, index -1 and gain box 0.
    return {};
}

}  // namespace kestra
