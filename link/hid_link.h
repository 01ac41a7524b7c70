// The USB HID link: worker threads around a HidTransport.
//   discovery  searches while neither link is up (10 ms per interface), opens
//              the processor by vendor and product id, starts the rings clean
//              and only then publishes the connection;
//   read       moves input reports into the USB receive ring;
//   write pump writes at most one queued report per 5 ms cycle and waits for
//              its completion before the next (the transport's Write);
//   dispatcher hands each received report to the protocol core at once.
// The device object is shared by the read thread and the pump; a removal
// cancels its I/O, each thread lets go of it, and the last one closes it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "link/hid_transport.h"
#include "link/sync_signal.h"

namespace kestra {

// What the USB link tells the window side. Calls come from the discovery or
// read thread, or from the thread that reported a removal.
struct HidLinkEvents {
    virtual ~HidLinkEvents() = default;
    // A device of the processor's vendor with an unknown product id: the
    // program shows "USBD_PID_FS" and closes. Once per interface path.
    virtual void OnUnexpectedProductId(uint16_t productId) {}
    // The processor came up with its update-mode product id (WM_DEVICE_BOOTMODE).
    virtual void OnBootMode() {}
    // The open device went away: the window writer (timer 10) must stop.
    virtual void OnRemoved() {}
};

struct HidLinkTiming {
    int holdOffMs = 100;
    int perInterfaceMs = 10;
    int pumpCycleMs = 5;
    int readPollMs = 100;
    int writeTimeoutMs = 1000;
    int idlePollMs = 5;
};

class HidLink {
public:
    // tcpState: the TCP client's state; the discovery holds off while it is
    // anything but closed.
    HidLink(DeviceLink& link, HidTransport& transport, HidLinkEvents& events, std::function<int()> tcpState,
            HidLinkTiming timing = {});
    ~HidLink();
    HidLink(const HidLink&) = delete;
    HidLink& operator=(const HidLink&) = delete;

    void Start();  // StartHidThreads
    void Stop();   // stop request, cancel, wake-up, join; idempotent
    void RequestStop();  // the request and the cancel alone, without waiting (see TcpLink)

    // One search pass as the discovery thread runs it; true when a device was
    // opened. Tests call it directly with the threads stopped.
    bool DiscoveryPass();

    // WM_DEVICECHANGE removal of an interface (OnDeviceChange): true when it
    // was the open device (paths compared ignoring case).
    bool OnDeviceRemoved(const std::string& path);
    // Closes the open device (CloseHidDevice): its I/O is cancelled at once,
    // its handles go when the read thread and the pump let go of it.
    void CloseHidDevice();

    std::string DevicePath() const;
    uint16_t ProductId() const;
    bool InBootMode() const { return ProductId() == HID_PRODUCT_ID_BOOT; }

private:
    std::shared_ptr<HidDevice> Current(uint64_t* generation = nullptr) const;
    void HandleLoss(uint64_t generation);
    void ReleaseRetired();
    void DiscoveryLoop();
    void ReadLoop();
    void PumpLoop();
    void DispatchLoop();

    DeviceLink& m_link;
    HidTransport& m_transport;
    HidLinkEvents& m_events;
    std::function<int()> m_tcpState;
    HidLinkTiming m_timing;

    mutable std::mutex m_mutex;  // guards the fields below
    std::shared_ptr<HidDevice> m_device;
    std::weak_ptr<HidDevice> m_previous;
    // Devices given up by a loss, kept until the read thread lets go of them:
    // a removal notice on the window thread must not be the one that closes
    // the handles.
    std::vector<std::shared_ptr<HidDevice>> m_retired;
    uint64_t m_generation = 0;
    uint64_t m_connection = 0;  // the link's connection number of the open device
    std::string m_path;
    uint16_t m_productId = 0;
    std::set<std::string> m_reportedPaths;

    // Held by the consumer of each ring while it is inside a slot, and by the
    // discovery while it clears that ring.
    std::mutex m_txConsumer;
    std::mutex m_rxConsumer;

    WorkerThreads<4> m_workers;
    StopSignal& m_pumpWait = m_workers.Signal(0);
    StopSignal& m_readWait = m_workers.Signal(1);
    StopSignal& m_dispatchWait = m_workers.Signal(2);
    StopSignal& m_discoveryWait = m_workers.Signal(3);
};

}  // namespace kestra
