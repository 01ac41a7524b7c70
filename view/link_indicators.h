// The two link indicators of the main window's title strip: how the program
// is linked to the processor (USB, or the network), and the state of the TCP
// link. Which picture each shows is decided here; the window loads it,
// stretches it to the indicator and hands it over.
#pragma once

namespace kestra {

struct LinkIndicatorPictures {
    int linkType = 0;  // bitmap of static 1266
    int tcpState = 0;  // bitmap of static 1265
    bool operator==(const LinkIndicatorPictures&) const = default;
};

// hidConnected: the USB device is open. tcpState: the TCP client's state
// (closed 0, connected 1, network down 2); any other value shows as closed.
LinkIndicatorPictures DecideLinkIndicators(bool hidConnected, int tcpState, int dpi);

}  // namespace kestra
