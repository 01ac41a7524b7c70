// The link's worker threads reach the main window only through messages:
// the block and device-information notices are sent, so that decoding runs on
// the window thread while the dispatcher waits; the rest is posted.
#pragma once

#include <windows.h>

#include <atomic>

#include "link/hid_link.h"
#include "link/link_events.h"

namespace kestra {

class WindowLinkEvents final : public LinkEvents, public HidLinkEvents {
public:
    // Until a window is attached, and after it is detached, every notice is
    // dropped: a sent message to a window being destroyed would never return.
    void Attach(HWND hwnd) { m_hwnd.store(hwnd); }
    void Detach() { m_hwnd.store(nullptr); }

    void OnDeviceInfo() override;
    void OnBlockComplete(ParamBlock block) override;
    void OnProgressDone() override;
    void OnChannelNameChanged(int channel) override;
    void OnBootMode() override;
    void OnPresetSaved() override;
    void OnDisconnected() override;
    void OnMessage(LinkMessage msg) override;

    void OnUnexpectedProductId(uint16_t productId) override;
    void OnRemoved() override;

private:
    void Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void Post(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    std::atomic<HWND> m_hwnd{nullptr};
};

}  // namespace kestra
