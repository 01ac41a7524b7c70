// Tells the scripts from outside what the program's main window shows, so that
// a screenshot waits for a state instead of for a fixed time: its connection
// text (which names the USB link's state; a TCP link shows in the link
// indicators) and whether a dialog is over it (the read-back's progress
// dialog is modal: the window is disabled under it).
//   kestra_window_state.exe
// Prints one line; exit 0 no dialog over the window, 1 a dialog over it,
// 2 no main window.
#include <windows.h>

#include <cstdio>
#include <string>

#include "res/resource.h"

namespace {

HWND MainWindow() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND w, LPARAM param) -> BOOL {
            if (!IsWindowVisible(w) || !GetDlgItem(w, IDC_CONNECTION_TEXT)) return TRUE;
            *reinterpret_cast<HWND*>(param) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Utf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

}  // namespace

int main() {
    const HWND main = MainWindow();
    if (!main) {
        std::puts("no main window");
        return 2;
    }
    // Another process's window: its text comes by a message, which a hung
    // program would never answer.
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(GetDlgItem(main, IDC_CONNECTION_TEXT), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    const bool busy = !IsWindowEnabled(main);
    std::printf("USB link's connection text \"%s\" (a TCP link shows in the link icons), %s\n", Utf8(text).c_str(),
                busy ? "a dialog over the window" : "no dialog over the window");
    return busy ? 1 : 0;
}
