#include "link/hid_link.h"

#include <algorithm>
#include <cctype>

namespace kestra {

namespace {
bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

HidLink::HidLink(DeviceLink& link, HidTransport& transport, HidLinkEvents& events, std::function<int()> tcpState,
                 HidLinkTiming timing)
    : m_link(link), m_transport(transport), m_events(events), m_tcpState(std::move(tcpState)), m_timing(timing) {}

HidLink::~HidLink() { Stop(); }

void HidLink::Start() {
    m_workers.Start({[this] { PumpLoop(); }, [this] { ReadLoop(); }, [this] { DispatchLoop(); },
                     [this] { DiscoveryLoop(); }});
}

void HidLink::RequestStop() {
    m_workers.RequestStop();
    if (auto dev = Current()) dev->Cancel();
}

void HidLink::Stop() {
    if (!m_workers.Started()) return;
    RequestStop();
    m_workers.Join();
    // The threads are gone, so this is the device's last user: it closes here.
    CloseHidDevice();
}

std::shared_ptr<HidDevice> HidLink::Current(uint64_t* generation) const {
    std::lock_guard lock(m_mutex);
    if (generation) *generation = m_generation;
    return m_device;
}

std::string HidLink::DevicePath() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}

uint16_t HidLink::ProductId() const {
    std::lock_guard lock(m_mutex);
    return m_device ? m_productId : 0;
}

bool HidLink::DiscoveryPass() {
    if (m_link.hidConnected.load() != 0 || (m_tcpState && m_tcpState() != 0)) return false;
    const auto interfaces = m_transport.Enumerate();
    for (const auto& info : interfaces) {
        if (m_discoveryWait.WaitFor(m_timing.perInterfaceMs)) return false;
        if (info.vendorId != HID_VENDOR_ID) continue;
        const bool normal = info.productId == HID_PRODUCT_ID;
        if (!normal && info.productId != HID_PRODUCT_ID_BOOT) {
            bool first;
            {
                std::lock_guard lock(m_mutex);
                first = m_reportedPaths.insert(info.path).second;
            }
            if (first) m_events.OnUnexpectedProductId(info.productId);
            continue;
        }
        // Both opens are checked: a half-open device would count as linked
        // with one direction dead until it is unplugged.
        std::shared_ptr<HidDevice> device = m_transport.Open(info.path);
        if (!device) continue;

        // The previous device's read thread and pump must have let go of it
        // (and so of the ring slots they were in) before the rings restart.
        // With no threads (a test's pass) nobody else will let go of it.
        if (!m_workers.Started()) ReleaseRetired();
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_previous.expired()) break;
            }
            if (m_discoveryWait.WaitFor(1)) return false;
        }
        // An update cut by the loss of its device left its blocks queued for
        // that device; the boot loader, back, must get FC first, not a block
        // out of order.
        if (normal || m_link.fwInterrupted.load()) {
            // Reports still waiting for the previous device are dropped; this
            // happens before the connection is published, so nothing new is
            // lost and nothing stale goes out.
            std::scoped_lock lock(m_txConsumer, m_rxConsumer);
            m_link.StartConnection(LinkKind::Hid);
        }
        {
            std::lock_guard lock(m_mutex);
            m_device = std::move(device);
            m_previous = m_device;
            ++m_generation;
            m_path = info.path;
            m_productId = info.productId;
            m_connection = m_link.PublishConnection();
        }
        m_link.hidConnected.store(1);
        m_readWait.Kick();
        if (!normal) m_events.OnBootMode();
        return true;
    }
    m_discoveryWait.WaitFor(m_timing.perInterfaceMs);  // the last, failing step of the enumeration
    return false;
}

void HidLink::HandleLoss(uint64_t generation) {
    std::shared_ptr<HidDevice> gone;
    uint64_t connection;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation || !m_device) return;
        gone = std::move(m_device);
        connection = m_connection;
    }
    m_link.hidConnected.store(0);
    // A transfer running over the lost device ends instead of leaving its
    // progress dialog open, and an update on it leaves its update mode.
    // Whichever of the read thread, the pump or the removal notice comes
    // first ends them; the others find the device gone and end nothing.
    m_link.LinkLost(connection);
    gone->Cancel();
    m_link.deviceInfoReceived.store(0);
    m_link.presetNamesReceived.store(0);
    m_events.OnRemoved();
    std::lock_guard lock(m_mutex);
    m_retired.push_back(std::move(gone));
}

void HidLink::ReleaseRetired() {
    std::vector<std::shared_ptr<HidDevice>> retired;
    {
        std::lock_guard lock(m_mutex);
        retired.swap(m_retired);
    }
}

bool HidLink::OnDeviceRemoved(const std::string& path) {
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        if (!m_device || !SamePathIgnoringCase(path, m_path)) return false;
        generation = m_generation;
    }
    if (m_link.hidConnected.load() != 1) return false;
    HandleLoss(generation);
    return true;
}

void HidLink::CloseHidDevice() {
    std::shared_ptr<HidDevice> gone;
    {
        std::lock_guard lock(m_mutex);
        gone = std::move(m_device);
    }
    m_link.hidConnected.store(0);
    if (gone) {
        gone->Cancel();
        std::lock_guard lock(m_mutex);
        m_retired.push_back(std::move(gone));
    }
    // With the threads gone the caller is the device's last user.
    if (!m_workers.Started()) ReleaseRetired();
}

void HidLink::DiscoveryLoop() {
    while (!m_discoveryWait.StopRequested()) {
        if (m_link.hidConnected.load() != 0 || (m_tcpState && m_tcpState() != 0)) {
            if (m_discoveryWait.WaitFor(m_timing.holdOffMs)) return;
            continue;
        }
        DiscoveryPass();
    }
}

void HidLink::ReadLoop() {
    HidReport report{};
    for (;;) {
        ReleaseRetired();
        uint64_t generation = 0;
        auto device = m_link.hidConnected.load() ? Current(&generation) : nullptr;
        if (!device) {
            if (m_readWait.WaitFor(m_timing.idlePollMs)) return;
            continue;
        }
        switch (device->Read(report, m_timing.readPollMs)) {
        case HidIo::Ok:
            // A full receive ring waits for the dispatcher instead of losing
            // the report.
            while (!m_link.ReceiveHidReport(report)) {
                m_dispatchWait.Kick();
                if (m_readWait.WaitFor(1)) return;
            }
            m_dispatchWait.Kick();
            break;
        case HidIo::Gone:
            HandleLoss(generation);
            break;
        case HidIo::Cancelled:
            device.reset();
            if (m_readWait.WaitFor(m_timing.idlePollMs)) return;
            break;
        case HidIo::Failed:
            if (m_readWait.WaitFor(m_timing.idlePollMs)) return;
            break;
        case HidIo::Timeout:
            break;
        }
        if (m_readWait.StopRequested()) return;
    }
}

void HidLink::PumpLoop() {
    HidReport report{};
    for (;;) {
        uint64_t generation = 0;
        if (auto device = m_link.hidConnected.load() ? Current(&generation) : nullptr) {
            std::lock_guard lock(m_txConsumer);
            if (const auto* slot = m_link.hidTx.Front()) {
                report.fill(0);
                std::copy_n(slot->bytes.begin(), std::min<size_t>(slot->length, report.size()), report.begin());
                switch (device->Write(report, m_timing.writeTimeoutMs)) {
                case HidIo::Ok:
                    m_link.hidTx.Pop();
                    break;
                case HidIo::Gone:
                    HandleLoss(generation);
                    break;
                case HidIo::Cancelled:
                case HidIo::Timeout:
                case HidIo::Failed:
                    break;  // the report stays queued and is tried again
                }
            }
        }
        // As on TCP: never two reports closer than one cycle.
        if (m_pumpWait.WaitFor(m_timing.pumpCycleMs)) return;
    }
}

void HidLink::DispatchLoop() {
    for (;;) {
        for (;;) {
            bool dispatched;
            {
                std::lock_guard lock(m_rxConsumer);
                dispatched = m_link.DispatchNextHid();
            }
            if (!dispatched) break;
            if (m_dispatchWait.StopRequested()) return;
        }
        if (m_dispatchWait.WaitFor(m_timing.idlePollMs)) return;
    }
}

}  // namespace kestra
