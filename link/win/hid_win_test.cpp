// The SetupAPI transport for real, under Windows or wine64: the enumeration
// runs against the system's HID interfaces (under Wine its own virtual mouse
// and keyboard, vendor 0x845E), and the link takes none of them.
#include <doctest/doctest.h>

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "link/hid_link.h"
#include "link/win/hid_win.h"
#include "tests/wait_until.h"

#include <dbt.h>

namespace kestra {

namespace {
// A device made of a named pipe: the link's two overlapped handles on one
// end, the processor's plain handle (peer) on the other.
struct PipeDevice {
    HANDLE read = nullptr, write = nullptr, peer = nullptr;
    explicit PipeDevice(const wchar_t* prefix) {
        const std::wstring name = L"\\\\.\\pipe\\" + std::wstring(prefix) + std::to_wstring(GetCurrentProcessId());
        read = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
        REQUIRE(read != INVALID_HANDLE_VALUE);
        peer = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        REQUIRE(peer != INVALID_HANDLE_VALUE);
        REQUIRE(DuplicateHandle(GetCurrentProcess(), read, GetCurrentProcess(), &write, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    }
};

struct CountingEvents : HidLinkEvents {
    int unexpected = 0;
    void OnUnexpectedProductId(uint16_t) override { ++unexpected; }
};
}  // namespace

TEST_CASE("links win hid: the system's HID interfaces are enumerated and none of another vendor is taken") {
    win::WinHidTransport transport;
    const auto interfaces = transport.Enumerate();
    for (const auto& i : interfaces) {
        MESSAGE("HID interface " << i.path << " vendor " << i.vendorId << " product " << i.productId);
        CAPTURE(i.path);
        CHECK_FALSE(i.path.empty());
        CHECK(i.vendorId != HID_VENDOR_ID);  // no processor is plugged in here
    }

    Model model;
    DeviceLink link(model);
    CountingEvents events;
    HidLink hid(link, transport, events, [] { return 0; });
    CHECK_FALSE(hid.DiscoveryPass());
    CHECK(link.hidConnected == 0);
    CHECK(events.unexpected == 0);

    // The threads search and stop on request.
    hid.Start();
    Sleep(150);
    hid.Stop();
    CHECK(link.hidConnected == 0);
}

TEST_CASE("links win hid: overlapped reads and writes, a read outliving its wait, and cancel") {
    const PipeDevice pipe(L"kestra-hid-test-");
    HANDLE peer = pipe.peer;
    auto device = win::WrapOverlappedHandles(pipe.read, pipe.write);

    HidReport in{};
    CHECK(device->Read(in, 30) == HidIo::Timeout);  // the read stays pending
    HidReport sent{};
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 3);
    DWORD n = 0;
    REQUIRE(WriteFile(peer, sent.data(), static_cast<DWORD>(sent.size()), &n, nullptr));
    REQUIRE(device->Read(in, 2000) == HidIo::Ok);
    CHECK(in == sent);

    HidReport out{};
    out[1] = 0x02;
    out[2] = 0x01;
    REQUIRE(device->Write(out, 2000) == HidIo::Ok);
    HidReport got{};
    REQUIRE(ReadFile(peer, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
    CHECK(got == out);

    CHECK(device->Read(in, 30) == HidIo::Timeout);
    device->Cancel();
    CHECK(device->Read(in, 1000) == HidIo::Cancelled);
    CHECK(device->Write(out, 1000) == HidIo::Cancelled);
    device.reset();  // the pending read is cancelled before the handles close
    CloseHandle(peer);
}

TEST_CASE("links win hid: a write the device refuses stays queued and goes out on a later try; the link stays up") {
    // A processor over a pipe whose first three writes fail as a stalled USB
    // device fails them: the link must not take that for a removal.
    const PipeDevice pipe(L"kestra-hid-refuse-");
    HANDLE peer = pipe.peer;

    struct RefusingTransport : HidTransport {
        HANDLE read, write;
        std::atomic<int> attempts{0};
        std::vector<HidInterfaceInfo> Enumerate() override {
            return {{"\\\\?\\hid#refusing", HID_VENDOR_ID, HID_PRODUCT_ID}};
        }
        std::unique_ptr<HidDevice> Open(const std::string&) override {
            return win::WrapOverlappedHandles(
                std::exchange(read, nullptr), std::exchange(write, nullptr),
                [this](HANDLE h, LPCVOID data, DWORD n, LPDWORD done, LPOVERLAPPED ov) -> BOOL {
                    if (++attempts <= 3) {
                        SetLastError(ERROR_GEN_FAILURE);
                        return FALSE;
                    }
                    return WriteFile(h, data, n, done, ov);
                });
        }
    } transport;
    transport.read = pipe.read;
    transport.write = pipe.write;

    struct RemovalEvents : HidLinkEvents {
        std::atomic<int> removed{0};
        void OnRemoved() override { ++removed; }
    } events;
    Model model;
    DeviceLink link(model);
    HidLink hid(link, transport, events, [] { return 0; });
    hid.Start();
    REQUIRE(test::WaitUntil([&] { return link.hidConnected == 1; }, 2000));
    REQUIRE(link.SendInfoQuery());

    HidReport got{};
    DWORD n = 0;
    REQUIRE(ReadFile(peer, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
    CHECK(transport.attempts == 4);
    CHECK(n == got.size());
    CHECK(HidReportPayload(got).size() == 2);
    CHECK(got[2] == 0x01);
    CHECK(link.hidConnected == 1);
    CHECK(events.removed == 0);
    // The link thread takes the report off the ring only once its own write
    // has completed, which may be after the peer's read has returned.
    CHECK(test::WaitUntil([&] { return link.hidTx.Empty(); }, 2000));
    hid.Stop();
    CloseHandle(peer);
}

TEST_CASE("links win hid: only an interface removal yields a path") {
    std::vector<unsigned char> buffer(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + 64 * sizeof(wchar_t));
    auto* iface = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
    iface->dbcc_size = static_cast<DWORD>(buffer.size());
    iface->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    const wchar_t name[] = L"\\\\?\\HID#VID_0483&PID_5750#1";
    std::memcpy(iface->dbcc_name, name, sizeof name);
    const LPARAM lp = reinterpret_cast<LPARAM>(iface);

    std::string path;
    CHECK(win::RemovedInterfacePath(DBT_DEVICEREMOVECOMPLETE, lp, path));
    CHECK(path == "\\\\?\\HID#VID_0483&PID_5750#1");
    CHECK_FALSE(win::RemovedInterfacePath(DBT_DEVICEARRIVAL, lp, path));
    CHECK_FALSE(win::RemovedInterfacePath(DBT_DEVICEREMOVECOMPLETE, 0, path));
    iface->dbcc_devicetype = DBT_DEVTYP_HANDLE;
    CHECK_FALSE(win::RemovedInterfacePath(DBT_DEVICEREMOVECOMPLETE, lp, path));
}

}  // namespace kestra
