/*
 * A single global low-level mouse hook keeps a drag going when the pointer leaves the plot.
 * Installing replaces any hook already present and records the window and its client rectangle;
 * the hook procedure turns each move or button-up outside that rectangle into a posted message to
 * the window, in client coordinates. Removal only works for the window that installed it and
 * clears the shared state.
 */
#include "graph/win/drag_hook.h"

namespace kestra {

HHOOK g_mouseHook = nullptr;
HWND g_mouseHookWnd = nullptr;
RECT g_mouseHookRect{};

namespace {
// A test can inject the installer; null means the real SetWindowsHookExW.
SetHookFunction g_installHook = nullptr;
}

void SetDragHookInstaller(SetHookFunction install) { g_installHook = install; }

int InstallDragHook(HWND wnd, int left, int top, int right, int bottom) {
    // Only one hook exists at a time; a second install removes the first.
    if (g_mouseHook) RemoveDragHook(g_mouseHookWnd);
    const SetHookFunction install = g_installHook ? g_installHook : &::SetWindowsHookExW;
    // Thread id 0 makes the low-level hook see mouse input from every thread.
    g_mouseHook = install(WH_MOUSE_LL, &DragMouseHookProc, ::GetModuleHandleW(nullptr), 0);
    if (!g_mouseHook) return 0;
    g_mouseHookWnd = wnd;
    g_mouseHookRect = {left, top, right, bottom};
    return 1;
}

LRESULT CALLBACK DragMouseHookProc(int code, WPARAM message, LPARAM info) {
    if (code == HC_ACTION && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) && g_mouseHookWnd) {
        POINT pt = reinterpret_cast<const MSLLHOOKSTRUCT*>(info)->pt;
        ::ScreenToClient(g_mouseHookWnd, &pt);
        // Points inside the rectangle are skipped, since the window receives those itself.
        if (!::PtInRect(&g_mouseHookRect, pt)) {
            // Negative positions travel in two's complement; the graph reads
            // them back signed.
            const LPARAM at = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
            ::PostMessageW(g_mouseHookWnd, static_cast<UINT>(message), MK_CONTROL, at);
        }
    }
    // Every event is passed on, so the hook never swallows input.
    return ::CallNextHookEx(nullptr, code, message, info);
}

int RemoveDragHook(HWND wnd) {
    // Refused unless the same window installed the hook; the result is UnhookWindowsHookEx's, and
    // the state is cleared even if it fails.
    if (!wnd || wnd != g_mouseHookWnd || !g_mouseHook) return 0;
    const int result = ::UnhookWindowsHookEx(g_mouseHook);
    g_mouseHook = nullptr;
    g_mouseHookWnd = nullptr;
    return result;
}

}  // namespace kestra
