#include "link/win/hid_win.h"

#include <dbt.h>
#include <setupapi.h>

#include <cstring>
#include <vector>

// mingw's hidsdi.h declares the hid.dll functions without a C linkage guard.
extern "C" {
#include <hidsdi.h>
}

namespace kestra::win {

namespace {

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE v) : h(v) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
    }
    bool Valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

std::wstring Utf8ToWide(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// Only a device that is no longer there ends the link. A device that refuses
// one report (ERROR_GEN_FAILURE, ERROR_BAD_COMMAND, ...) is still plugged in:
// the report stays queued and is tried again, and only the removal notice ends
// the connection. Ending it here would clear the send ring, whose windows are
// already in the copy of what the processor holds, and the next read-back
// would quietly undo those edits.
bool IsGoneError(DWORD e) { return e == ERROR_DEVICE_NOT_CONNECTED; }

// One direction of the device: its handle, its own overlapped block and event,
// and a buffer that stays put while the system may still write into it. A
// request that outlives a wait stays pending and is waited for again on the
// next call, so a new request never starts while one is pending.
struct Channel {
    Handle file;
    Handle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED ov{};
    HidReport buffer{};
    bool pending = false;

    ~Channel() {
        if (pending) Settle(true);
    }

    // Collects the outcome of the pending request; with abort it is cancelled
    // first. Data that arrived meanwhile is not lost: the result is Ok then.
    HidIo Settle(bool abort, DWORD* transferred = nullptr) {
        if (abort) CancelIoEx(file.h, &ov);
        DWORD n = 0;
        const BOOL done = GetOverlappedResult(file.h, &ov, &n, abort ? TRUE : FALSE);
        if (!done && GetLastError() == ERROR_IO_INCOMPLETE) return HidIo::Timeout;
        pending = false;
        if (transferred) *transferred = n;
        if (done) return HidIo::Ok;
        const DWORD e = GetLastError();
        return e == ERROR_OPERATION_ABORTED ? HidIo::Cancelled : (IsGoneError(e) ? HidIo::Gone : HidIo::Failed);
    }

    // Starts a request unless one is pending, then waits for it or for
    // cancel up to timeoutMs.
    template <typename Start>
    HidIo Run(Start start, HANDLE cancel, int timeoutMs, bool abortOnTimeout, DWORD& transferred) {
        transferred = 0;
        if (!pending) {
            ResetEvent(event.h);
            std::memset(&ov, 0, sizeof ov);
            ov.hEvent = event.h;
            if (!start()) {
                const DWORD e = GetLastError();
                if (e != ERROR_IO_PENDING) return IsGoneError(e) ? HidIo::Gone : HidIo::Failed;
            }
            pending = true;
        }
        HANDLE waits[2] = {event.h, cancel};
        const DWORD w = WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(timeoutMs));
        if (w == WAIT_OBJECT_0) return Settle(false, &transferred);
        if (w == WAIT_OBJECT_0 + 1) {
            const HidIo r = Settle(true, &transferred);
            return r == HidIo::Ok && transferred > 0 ? HidIo::Ok : HidIo::Cancelled;
        }
        return abortOnTimeout ? Settle(true, &transferred) : HidIo::Timeout;
    }
};

class WinHidDevice : public HidDevice {
public:
    WinHidDevice(HANDLE read, HANDLE write, WriteStarter startWrite) : m_startWrite(std::move(startWrite)) {
        m_read.file.h = read;
        m_write.file.h = write;
        if (!m_startWrite) m_startWrite = WriteFile;
    }

    HidIo Read(HidReport& report, int timeoutMs) override {
        if (WaitForSingleObject(m_cancel.h, 0) == WAIT_OBJECT_0) return HidIo::Cancelled;
        DWORD n = 0;
        HidIo r = m_read.Run(
            [&] {
                return ReadFile(m_read.file.h, m_read.buffer.data(), static_cast<DWORD>(m_read.buffer.size()),
                                nullptr, &m_read.ov) != FALSE;
            },
            m_cancel.h, timeoutMs, false, n);
        if (r == HidIo::Ok && n == 0) return HidIo::Failed;  // a read without bytes stores nothing
        if (r == HidIo::Ok) {
            report.fill(0);
            std::memcpy(report.data(), m_read.buffer.data(), n < report.size() ? n : report.size());
        }
        return r;
    }

    HidIo Write(const HidReport& report, int timeoutMs) override {
        if (WaitForSingleObject(m_cancel.h, 0) == WAIT_OBJECT_0) return HidIo::Cancelled;
        if (!m_write.pending) m_write.buffer = report;
        DWORD n = 0;
        // A write that does not complete in time is cancelled, so the pump can
        // offer the same report again; if it completed meanwhile it counts.
        const HidIo r = m_write.Run(
            [&] {
                return m_startWrite(m_write.file.h, m_write.buffer.data(), static_cast<DWORD>(m_write.buffer.size()),
                                    nullptr, &m_write.ov) != FALSE;
            },
            m_cancel.h, timeoutMs, true, n);
        return r == HidIo::Ok && n == 0 ? HidIo::Failed : r;
    }

    void Cancel() override { SetEvent(m_cancel.h); }

private:
    WriteStarter m_startWrite;
    Handle m_cancel{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Channel m_read;
    Channel m_write;
};

}  // namespace

std::string WideToUtf8(const wchar_t* text) {
    if (!text || !*text) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, s.data(), n, nullptr, nullptr);
    return s;
}

std::vector<HidInterfaceInfo> WinHidTransport::Enumerate() {
    std::vector<HidInterfaceInfo> out;
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    HDEVINFO set = SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return out;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, index, &iface)) break;
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        std::vector<unsigned char> storage(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, size, nullptr, nullptr)) continue;
        HidInterfaceInfo info;
        info.path = WideToUtf8(detail->DevicePath);
        // No access rights: enough for the attributes, and it works on devices
        // that another program holds open.
        Handle probe(CreateFileW(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.Valid()) continue;
        HIDD_ATTRIBUTES attr{};
        attr.Size = sizeof attr;
        if (!HidD_GetAttributes(probe.h, &attr)) continue;
        info.vendorId = attr.VendorID;
        info.productId = attr.ProductID;
        out.push_back(std::move(info));
    }
    SetupDiDestroyDeviceInfoList(set);
    return out;
}

std::unique_ptr<HidDevice> WinHidTransport::Open(const std::string& path) {
    std::wstring wpath = Utf8ToWide(path);
    auto open = [&](DWORD access) {
        return CreateFileW(wpath.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
    };
    HANDLE read = open(GENERIC_READ);
    if (read == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE write = open(GENERIC_WRITE);
    if (write == INVALID_HANDLE_VALUE) {
        CloseHandle(read);
        return nullptr;
    }
    return WrapOverlappedHandles(read, write);
}

std::unique_ptr<HidDevice> WrapOverlappedHandles(HANDLE read, HANDLE write, WriteStarter startWrite) {
    return std::make_unique<WinHidDevice>(read, write, std::move(startWrite));
}

HDEVNOTIFY RegisterHidNotifications(HWND hwnd) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    return RegisterDeviceNotificationW(hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

bool RemovedInterfacePath(WPARAM wParam, LPARAM lParam, std::string& path) {
    if (wParam != DBT_DEVICEREMOVECOMPLETE || lParam == 0) return false;
    auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return false;
    auto* iface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
    path = WideToUtf8(iface->dbcc_name);
    return true;
}

}  // namespace kestra::win
