// The sixteen curve buttons beside the response graph: each switches its
// channel's curve behind the current one on or off. The mask is the model's,
// so it reaches the processor with the next EqUser2 transfer.
#include "app/kestradlg.h"
#include "res/control_ids.h"

namespace kestra {

void CKestraDlg::OnBnClickedCurveButton(UINT id)
{
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        if (static_cast<UINT>(res::CURVE_BUTTON_IDS[static_cast<size_t>(c)]) != id)
            continue;
        m_spectrum.Core().ToggleOverlayChannel(c);
        m_spectrum.Invalidate(TRUE);
        return;
    }
}

}  // namespace kestra
