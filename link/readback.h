// The read-back of a connection: timer 2 asks a linked processor for its
// information every 300 ms and, after the first answer of a connection, reads
// the EqUser block back behind the progress dialog; timer 13 repeats the
// request after 1, 2 and 3 s without a chunk and gives up with "Import failed"
// after 4.1 s. The block-complete steps of the chain (decode, next request,
// arming the window writer) live here too, so the window's handlers and the
// tests run the same decisions.
#pragma once

#include <functional>

#include "link/device_link.h"
#include "link/timers_ui.h"
#include "model/blocks.h"

namespace kestra {

constexpr int INFO_POLL_TICKS = 30;         // timer-2 ticks between information queries
constexpr int READBACK_RETRY_TICKS = 10;    // timer-13 ticks between requests
constexpr int READBACK_GIVE_UP_TICKS = 40;  // the give-up comes on the tick after this

class ReadBack {
public:
    // tcpState: the TCP client's state (0 closed).
    ReadBack(DeviceLink& link, TimerUi& ui, std::function<int()> tcpState);

    bool LinkUp() const;

    // Timer 2 (10 ms).
    void OnLinkPollTick();
    // Timer 13 (100 ms).
    void OnWatchdogTick();

    // WM_EQUSER_RECEIVED: stops the watchdog, decodes the block into the model
    // and requests EqUser2 (and EqUser3 once per read-back).
    EqUserDecodeResult OnEqUserReceived();
    // WM_EQUSER2_RECEIVED: decodes and arms the window writer.
    EqUser2DecodeResult OnEqUser2Received();
    // WM_EQUSER3_RECEIVED.
    EqUser3DecodeResult OnEqUser3Received();
    // Loading preset `slot` from the processor: the writer stops and the
    // preset's EqUser is requested; the same chain follows without watchdog.
    void LoadPresetFromProcessor(int slot);

    int ReadBackState() const { return m_readBackState; }  // 0 or 8
    int InfoPollTick() const { return m_infoPollTick; }
    bool WatchdogRunning() const { return m_watchdogRunning; }

private:
    void StartReadBack();
    void StopWatchdog();

    DeviceLink& m_link;
    TimerUi& m_ui;
    std::function<int()> m_tcpState;
    int m_readBackState = 0;
    int m_infoPollTick = 0;
    bool m_wasUp = false;
    bool m_watchdogRunning = false;
};

}  // namespace kestra
