// The model both graph benchmarks paint: every channel's curve shown, each
// with its own gains and filters, so no two curves take the same path.
#pragma once

#include <memory>

#include "model/defaults.h"
#include "model/model.h"

namespace kestra::bench {

inline std::unique_ptr<Model> BusyGraphModel()
{
    auto m = std::make_unique<Model>();
    ResetAllParameters(*m);
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        for (int b = 0; b < BAND_COUNT; ++b) m->eqGain[c][b] = 150 + ((b * 7 + c * 13) % 61) - 30;
        m->hpfFreq[c] = 40 + 10 * c, m->hpfSlope[c] = c % 8;
        m->lpfFreq[c] = 8000 + 500 * c, m->lpfSlope[c] = (c + 3) % 8, m->lpfType[c] = c % 3;
    }
    m->overlayMask = 0xFFFF;
    m->currentChannel = 3;
    return m;
}

}  // namespace kestra::bench
