/*
 * Process-wide setup and small probes for the window tests. PrepareProcess starts common controls
 * and GDI+ and registers once for device notifications, but only at its first call, while each
 * call sets the interface language again; FreshModel resets the shared model. The remaining
 * helpers read thread counts, table strings and control texts, build the main window's options
 * around a loopback port and the fake USB transport, and find a port with no listener.
 */
#include "app_fixture.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <tlhelp32.h>

#include <mutex>

#include "app/app_globals.h"
#include "app/kestra.h"
#include "framework/resources.h"
#include "link/win/hid_win.h"
#include "loopback_emulator.h"
#include "model/model.h"
#include "ui_script.h"

namespace kestra::test {

void PrepareProcess(LANGID language)
{
    // A function-level static, so a second call with another language skips the one-time starts
    // and only switches the language.
    static bool started = false;
    if (!started) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
        static ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        // Wine starts a listener thread of its own, for good, at the first
        // device notification: start it now so that thread counts taken
        // around a window see only the window's own threads.
        HWND probe = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // Registering and at once unregistering is enough: only the thread it leaves running is
        // wanted.
        if (HDEVNOTIFY note = win::RegisterHidNotifications(probe))
            ::UnregisterDeviceNotification(note);
        ::DestroyWindow(probe);
        started = true;
    }
    g_langId = language;
    ApplyUiLanguage(language, false);
}

void FreshModel() { g_model = Model{}; }

void EditModel(CKestraDlg& window, const std::function<void(Model&)>& change)
{
    // The change runs while the link's model mutex is held, so it does not interleave with the
    // link's own access to g_model.
    std::lock_guard lock(window.Link().ModelMutex());
    change(g_model);
}

int ThreadCount()
{
    // A Toolhelp thread snapshot lists every thread in the system, so entries are kept only where
    // the owner is this process.
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    const DWORD self = ::GetCurrentProcessId();
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self)
            ++count;
    ::CloseHandle(snapshot);
    return count;
}

std::string StringIn(UINT id, LANGID language)
{
    std::wstring text;
    fw::LoadStringInLanguage(::GetModuleHandleW(nullptr), id, language, text);
    return Narrow(text.c_str());
}

std::string ItemText(HWND dialog, int id) { return WindowTextUtf8(::GetDlgItem(dialog, id)); }

std::string CutText(HWND dialog, int id)
{
    HWND control = ::GetDlgItem(dialog, id);
    // One extra character for the terminator GetWindowTextW writes; the string is then cut to the
    // count it returns.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    HDC dc = ::GetDC(control);
    // The control's own font is selected so the measured width matches how the text is drawn.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    RECT client{};
    ::GetClientRect(control, &client);
    // Client rectangles start at 0, so client.right is the width. For example, text 130 wide in a
    // 120-wide control gives the id, the quoted text and "130 wide in 120".
    return extent.cx > client.right ? std::to_string(id) + " \"" + ItemText(dialog, id) + "\" " +
                                          std::to_string(extent.cx) + " wide in " + std::to_string(client.right)
                                    : std::string();
}

KestraDlgOptions OptionsFor(uint16_t port, FakeHidTransport& hid)
{
    KestraDlgOptions options;
    options.tcpEndpoint.port = port;
    options.tcpTiming.reconnectMs = 100;
    options.hidTransport = &hid;
    options.singleInstance = false;
    options.modelChooser = false;
    return options;
}

uint16_t DeadPort()
{
    LoopbackEmulator probe;
    // The emulator is destroyed on return, so the port number had a listener a moment before and
    // has none when the caller uses it.
    return probe.Port();  // closed when probe goes
}

}  // namespace kestra::test
