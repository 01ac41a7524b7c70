// The USB HID transport of Windows: SetupAPI enumeration, hid.dll attributes,
// overlapped reads and writes on two handles, and the removal notice of the
// open interface.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "link/hid_transport.h"

namespace kestra::win {

class WinHidTransport : public HidTransport {
public:
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
};

// How a write is started: WriteFile, or in tests a device that refuses some.
using WriteStarter = std::function<BOOL(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)>;

// A device over any pair of handles opened for overlapped I/O (it takes them
// and closes them): what Open returns, also usable with a pipe in tests.
std::unique_ptr<HidDevice> WrapOverlappedHandles(HANDLE read, HANDLE write, WriteStarter startWrite = {});

// Registers hwnd for arrival and removal notices of HID interfaces. The
// registration lives as long as the window.
HDEVNOTIFY RegisterHidNotifications(HWND hwnd);

// For a WM_DEVICECHANGE that reports the removal of a device interface: its
// path, as UTF-8. False for every other notice.
bool RemovedInterfacePath(WPARAM wParam, LPARAM lParam, std::string& path);

std::string WideToUtf8(const wchar_t* text);

}  // namespace kestra::win
