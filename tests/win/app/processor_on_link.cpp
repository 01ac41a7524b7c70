/*
 * Builds one emulated processor on the chosen link and routes access to it: on TCP through the
 * loopback emulator, on USB through a session fed by a fake HID device's reports. Both links write
 * log lines into one sink under m_logMutex, which CountLog and FindLog search. The USB processor
 * and session are touched only under m_usbMutex, which the responder, WithProcessor and
 * WithUsbSession share.
 */
#include "processor_on_link.h"

#include <algorithm>

#include "app_fixture.h"

namespace kestra::test {

// Faults go to the TCP emulator only on a TCP link; otherwise the emulator gets none and the USB
// session takes them.
ProcessorOnLink::ProcessorOnLink(LinkKind link, std::vector<emu::FaultRule> faults)
    : m_link(link), m_tcp(link == LinkKind::Tcp ? faults : std::vector<emu::FaultRule>{}, 1),
      m_usbSession(m_usbProcessor, LinkKind::Hid)
{
    const auto sink = [this](std::string_view line) {
        std::lock_guard lock(m_logMutex);
        m_log.emplace_back(line);
    };
    if (link == LinkKind::Tcp) {
        m_tcpPort = m_tcp.Port();
        m_tcp.SetLog(sink);
    } else {
        m_tcpPort = DeadPort();
        m_usbSession.SetFaults(std::move(faults));
        m_usbSession.SetLog(sink);
    }
}

void ProcessorOnLink::WithProcessor(const std::function<void(emu::Processor&)>& f)
{
    if (m_link == LinkKind::Tcp) {
        m_tcp.WithProcessor(f);
    } else {
        std::lock_guard lock(m_usbMutex);
        f(m_usbProcessor);
    }
}

void ProcessorOnLink::WithUsbSession(const std::function<void(emu::Session&)>& f)
{
    std::lock_guard lock(m_usbMutex);
    f(m_usbSession);
}

void ProcessorOnLink::PlugUsb(const std::string& path, uint16_t productId)
{
    m_hid.Plug(path, HID_VENDOR_ID, productId)->SetResponder([this](const HidReport& report, FakeHidPort& port) {
        std::lock_guard lock(m_usbMutex);
        m_usbSession.FeedReport(report);
        // Pumps until the session reports nothing done, draining every reply after each pump, so
        // all answers to this report are pushed before the responder returns.
        while (m_usbSession.Pump(1) > 0)
            while (auto reply = m_usbSession.TakeReport())
                port.PushInput(*reply);
    });
}

int ProcessorOnLink::CountLog(const std::function<bool(const std::string&)>& match)
{
    std::lock_guard lock(m_logMutex);
    return static_cast<int>(std::count_if(m_log.begin(), m_log.end(), match));
}

int ProcessorOnLink::FindLog(const std::function<bool(const std::string&)>& match)
{
    std::lock_guard lock(m_logMutex);
    const auto at = std::find_if(m_log.begin(), m_log.end(), match);
    return at == m_log.end() ? -1 : static_cast<int>(at - m_log.begin());
}

}  // namespace kestra::test
