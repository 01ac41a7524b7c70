/*
 * Fakes the HID layer in memory. FakeHidTransport keeps a list of shared ports; Open finds a port
 * by path, counts the open and hands out a FakeHidDevice that shares that port. A device's Read
 * waits on the port's condition variable for input, removal or cancellation. Write records the
 * report, wakes waiters and then runs the responder. All port state sits behind the port's one
 * mutex, and one condition variable serves readers, WaitWritten and Cancel.
 */
#include "link/hid_fake.h"

#include <algorithm>
#include <chrono>

namespace kestra {

class FakeHidDevice : public HidDevice {
public:
    explicit FakeHidDevice(std::shared_ptr<FakeHidPort> port) : m_port(std::move(port)) {}
    // The release and its thread are recorded for OpenHandles and ClosedOn.
    ~FakeHidDevice() override {
        std::lock_guard lock(m_port->m_mutex);
        m_port->m_openHandles -= 1;
        m_port->m_closedOn = std::this_thread::get_id();
    }

    HidIo Read(HidReport& report, int timeoutMs) override {
        std::unique_lock lock(m_port->m_mutex);
        // Forced failure answers at once and is counted only while plugged and not cancelled;
        // otherwise the wait below reports Cancelled or Gone.
        if (m_port->m_ioFails && !m_cancelled && m_port->m_plugged) {
            ++m_port->m_failedIo;
            return HidIo::Failed;
        }
        const bool ready = m_port->m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return m_cancelled || !m_port->m_plugged || !m_port->m_input.empty();
        });
        // Cancelled wins over Gone, and Gone wins over queued input, so reports still queued at
        // unplug are never delivered.
        if (m_cancelled) return HidIo::Cancelled;
        if (!m_port->m_plugged) return HidIo::Gone;
        if (!ready) return HidIo::Timeout;
        report = m_port->m_input.front();
        m_port->m_input.pop_front();
        return HidIo::Ok;
    }

    // Write never blocks, so the timeout argument is not used.
    HidIo Write(const HidReport& report, int) override {
        // The responder is copied under the lock and called after it is released, so it can call
        // PushInput, which takes the same mutex.
        std::function<void(const HidReport&, FakeHidPort&)> responder;
        {
            std::lock_guard lock(m_port->m_mutex);
            if (m_cancelled) return HidIo::Cancelled;
            if (!m_port->m_plugged) return HidIo::Gone;
            if (m_port->m_ioFails) {
                ++m_port->m_failedIo;
                return HidIo::Failed;
            }
            m_port->m_written.push_back(report);
            responder = m_port->m_responder;
        }
        // Wakes WaitWritten callers.
        m_port->m_cv.notify_all();
        if (responder) responder(report, *m_port);
        return HidIo::Ok;
    }

    void Cancel() override {
        {
            std::lock_guard lock(m_port->m_mutex);
            m_cancelled = true;
        }
        m_port->m_cv.notify_all();
    }

private:
    std::shared_ptr<FakeHidPort> m_port;
    bool m_cancelled = false;  // guarded by the port's mutex
};

void FakeHidPort::PushInput(const HidReport& report) {
    {
        std::lock_guard lock(m_mutex);
        m_input.push_back(report);
    }
    m_cv.notify_all();
}

std::vector<HidReport> FakeHidPort::Written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

bool FakeHidPort::WaitWritten(size_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    // The predicate form returns true if the count was reached, even at the moment of timeout.
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_written.size() >= count; });
}

void FakeHidPort::SetResponder(std::function<void(const HidReport&, FakeHidPort&)> responder) {
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

int FakeHidPort::OpenCount() const {
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

int FakeHidPort::OpenHandles() const {
    std::lock_guard lock(m_mutex);
    return m_openHandles;
}

void FakeHidPort::SetOpenFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_openFails = fails;
}

std::thread::id FakeHidPort::ClosedOn() const {
    std::lock_guard lock(m_mutex);
    return m_closedOn;
}

void FakeHidPort::SetIoFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_ioFails = fails;
}

int FakeHidPort::FailedIoCount() const {
    std::lock_guard lock(m_mutex);
    return m_failedIo;
}

void FakeHidPort::Unplug() {
    {
        std::lock_guard lock(m_mutex);
        m_plugged = false;
    }
    m_cv.notify_all();
}

bool FakeHidPort::Plugged() const {
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

std::shared_ptr<FakeHidPort> FakeHidTransport::Plug(std::string path, uint16_t vid, uint16_t pid) {
    // A new port starts plugged; a second port with the same path is not refused.
    auto port = std::make_shared<FakeHidPort>(std::move(path), vid, pid);
    std::lock_guard lock(m_mutex);
    m_ports.push_back(port);
    return port;
}

void FakeHidTransport::Unplug(const std::string& path) {
    std::shared_ptr<FakeHidPort> gone;
    {
        std::lock_guard lock(m_mutex);
        // With duplicate paths, only the first match is removed.
        auto it = std::find_if(m_ports.begin(), m_ports.end(), [&](auto& p) { return p->Info().path == path; });
        if (it == m_ports.end()) return;
        gone = *it;
        m_ports.erase(it);
    }
    // Unplugged after the transport's lock is released, so the two mutexes are never held
    // together.
    gone->Unplug();
}

int FakeHidTransport::EnumerateCount() const {
    std::lock_guard lock(m_mutex);
    return m_enumerations;
}

std::vector<HidInterfaceInfo> FakeHidTransport::Enumerate() {
    std::lock_guard lock(m_mutex);
    ++m_enumerations;
    std::vector<HidInterfaceInfo> out;
    for (auto& p : m_ports) out.push_back(p->Info());
    return out;
}

std::unique_ptr<HidDevice> FakeHidTransport::Open(const std::string& path) {
    std::shared_ptr<FakeHidPort> port;
    {
        std::lock_guard lock(m_mutex);
        // No break: with duplicate paths the last match is opened.
        for (auto& p : m_ports)
            if (p->Info().path == path) port = p;
    }
    if (!port) return nullptr;
    {
        std::lock_guard lock(port->m_mutex);
        // A refused open changes no count; OpenHandles rises here and falls in the device's
        // destructor.
        if (port->m_openFails || !port->m_plugged) return nullptr;
        port->m_openCount += 1;
        port->m_openHandles += 1;
    }
    // The device shares the port, so the port outlives its removal from the transport's list.
    return std::make_unique<FakeHidDevice>(port);
}

}  // namespace kestra
