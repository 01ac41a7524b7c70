// An in-memory HID transport: devices that a test plugs in and pulls out,
// reports in both directions, and an optional responder that answers each
// written report the way a processor would. Used by the USB link tests and by
// anything that wants the HID path without hardware.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/hid_transport.h"

namespace kestra {

class FakeHidPort {
public:
    FakeHidPort(std::string path, uint16_t vid, uint16_t pid) : m_info{std::move(path), vid, pid} {}

    const HidInterfaceInfo& Info() const { return m_info; }

    // Device to host: queue an input report for the link's read thread.
    void PushInput(const HidReport& report);
    // Host to device: every report written so far, oldest first.
    std::vector<HidReport> Written() const;
    // Waits until at least count reports have been written (false on timeout).
    bool WaitWritten(size_t count, int timeoutMs) const;
    // Called on the pump thread for each written report; may PushInput replies.
    void SetResponder(std::function<void(const HidReport&, FakeHidPort&)> responder);

    // How often the link opened this device for reading and writing.
    int OpenCount() const;
    // Tests: make the next opens fail.
    void SetOpenFails(bool fails);
    // Tests: reads and writes fail at once (not a removal) while set.
    void SetIoFails(bool fails);
    // Reads and writes the link tried while they failed.
    int FailedIoCount() const;
    // Unplugged: pending and later I/O report Gone.
    void Unplug();
    bool Plugged() const;
    // Handles opened and not yet released by the link.
    int OpenHandles() const;
    // The thread that released the handles last.
    std::thread::id ClosedOn() const;

private:
    friend class FakeHidDevice;
    friend class FakeHidTransport;

    HidInterfaceInfo m_info;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::deque<HidReport> m_input;
    std::vector<HidReport> m_written;
    std::function<void(const HidReport&, FakeHidPort&)> m_responder;
    int m_openCount = 0;
    int m_openHandles = 0;
    std::thread::id m_closedOn;
    bool m_openFails = false;
    bool m_ioFails = false;
    int m_failedIo = 0;
    bool m_plugged = true;
};

class FakeHidTransport : public HidTransport {
public:
    std::shared_ptr<FakeHidPort> Plug(std::string path, uint16_t vid, uint16_t pid);
    // Takes the port out of the enumeration and unplugs it.
    void Unplug(const std::string& path);
    int EnumerateCount() const;

    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<FakeHidPort>> m_ports;
    int m_enumerations = 0;
};

}  // namespace kestra
