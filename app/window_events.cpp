#include "app/window_events.h"

#include "app/messages.h"

namespace kestra {

void WindowLinkEvents::Send(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (HWND hwnd = m_hwnd.load())
        SendMessageW(hwnd, msg, wParam, lParam);
}

void WindowLinkEvents::Post(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (HWND hwnd = m_hwnd.load())
        PostMessageW(hwnd, msg, wParam, lParam);
}

void WindowLinkEvents::OnDeviceInfo() { Send(WM_DEVICE_INFO_RECEIVED); }

void WindowLinkEvents::OnBlockComplete(ParamBlock block)
{
    switch (block) {
    case ParamBlock::EqUser: Send(WM_EQUSER_RECEIVED); break;
    case ParamBlock::EqUser2: Send(WM_EQUSER2_RECEIVED); break;
    case ParamBlock::EqUser3: Send(WM_EQUSER3_RECEIVED); break;
    }
}

// Posted: it goes ahead of the repaints and timer messages that the decode
// left queued, and the dispatcher does not wait for it.
void WindowLinkEvents::OnProgressDone() { Post(WM_PROGRESS_DONE); }
void WindowLinkEvents::OnChannelNameChanged(int channel) { Post(WM_CHANNEL_NAME_CHANGED, static_cast<WPARAM>(channel)); }
void WindowLinkEvents::OnBootMode() { Post(WM_DEVICE_BOOTMODE); }
// Posted: a dispatcher that waited while the confirmation is on screen would
// let every later reply pile up in its ring behind it.
void WindowLinkEvents::OnPresetSaved() { Post(WM_PRESET_SAVED); }
void WindowLinkEvents::OnDisconnected() { Post(WM_DEVICE_DISCONNECTED); }
void WindowLinkEvents::OnMessage(LinkMessage msg) { Post(WM_LINK_NOTICE, static_cast<WPARAM>(msg)); }
void WindowLinkEvents::OnUnexpectedProductId(uint16_t productId) { Post(WM_HID_UNEXPECTED_PID, productId); }
void WindowLinkEvents::OnRemoved() { Post(WM_HID_REMOVED); }

}  // namespace kestra
