// The low-level mouse hook that keeps a drag on the response graph going
// while the pointer is outside the plot: it reposts the pointer's moves and
// the button's release there to the graph, in the graph's client pixels.
// One hook at a time for the whole process.
#pragma once

#include <windows.h>

namespace kestra {

extern HHOOK g_mouseHook;
extern HWND g_mouseHookWnd;
extern RECT g_mouseHookRect;

// 1 when the hook is in place for wnd with the plot rectangle, 0 when the
// system refuses it (g_mouseHook is then null).
int InstallDragHook(HWND wnd, int left, int top, int right, int bottom);
LRESULT CALLBACK DragMouseHookProc(int code, WPARAM message, LPARAM info);
// Removes the hook when wnd owns it: UnhookWindowsHookEx's result, else 0.
int RemoveDragHook(HWND wnd);

// How the hook is set: SetWindowsHookExW unless a test puts its own in, e.g.
// one that refuses. Null puts the system's back.
using SetHookFunction = HHOOK(WINAPI*)(int, HOOKPROC, HINSTANCE, DWORD);
void SetDragHookInstaller(SetHookFunction install);

}  // namespace kestra
