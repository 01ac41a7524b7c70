// The SetupAPI transport for real, under Windows or wine64: the enumeration
// runs against the system's HID interfaces (under Wine its own virtual mouse
// and keyboard, vendor 0x845E), and the link takes none of them.
#include <doctest/doctest.h>

#include <cstring>
#include <vector>

#include "link/hid_link.h"
#include "link/win/hid_win.h"

#include <dbt.h>

namespace kestra {

namespace {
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
