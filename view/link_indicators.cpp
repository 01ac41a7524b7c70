#include "view/link_indicators.h"

#include <cstddef>

#include "res/bitmap_ids.h"
#include "view/layout.h"

namespace kestra {

LinkIndicatorPictures DecideLinkIndicators(bool hidConnected, int tcpState, int dpi)
{
    const auto band = static_cast<size_t>(DpiBand(dpi));
    // Without the USB device the program talks over the network, linked or not.
    const int linkType = hidConnected ? res::LINK_TYPE_USB_BITMAPS[band] : res::LINK_TYPE_TCP_BITMAPS[band];
    const bool known = tcpState >= 0 && static_cast<size_t>(tcpState) < res::TCP_STATE_BITMAPS.size();
    return {linkType, res::TCP_STATE_BITMAPS[known ? static_cast<size_t>(tcpState) : 0]};
}

}  // namespace kestra
