// The read-back of a connection: timer 2 asks a linked processor for its
// information every 300 ms and, after the first answer of a connection, reads
// the EqUser block back behind the progress dialog. Timer 13 watches the whole
// chain, EqUser, then EqUser2 and (when asked for) EqUser3: a block that is
// still incomplete 1 s after its request or its last chunk is asked for again,
// at most three times more, and 1.1 s after the last request or chunk of the
// third repeat the read-back gives up with "Import failed". A processor that
// never answers thus sees requests at 0, 1, 2 and 3 s and the give-up at
// 4.1 s; one that loses a chunk in every answer cannot keep the watchdog
// waiting for ever, and one that loses EqUser2 no longer leaves every later
// edit unsent without a word. The block-complete steps of the chain (decode,
// next request, arming the window writer) live here too, so the window's
// handlers and the tests run the same decisions.
#pragma once

#include <array>
#include <functional>

#include "link/device_link.h"
#include "link/timers_ui.h"
#include "model/blocks.h"

namespace kestra {

constexpr int INFO_POLL_TICKS = 30;         // timer-2 ticks between information queries
constexpr int READBACK_RETRY_TICKS = 10;    // timer-13 ticks without a chunk before the next request
constexpr int READBACK_REPEATS = 3;         // requests after the first, per block
// After the last repeat the give-up comes on the tick after this many.
constexpr int READBACK_GIVE_UP_TICKS = READBACK_RETRY_TICKS;
// A processor restarts on the end of its update and drops its link at once
// (USB: it leaves the bus; TCP: its end of the connection closes); its USB
// re-enumeration or network start takes a few seconds more. One still on the
// update's connection 1000 timer-2 ticks (at least 10 s) after the update
// ended did not restart: it is read back as after any connection, so that the
// window writer, stopped for the update, runs again.
constexpr int UPDATE_RESTART_TICKS = 1000;

class ReadBack {
public:
    // tcpState: the TCP client's state (0 closed).
    ReadBack(DeviceLink& link, TimerUi& ui, std::function<int()> tcpState,
             int restartTicks = UPDATE_RESTART_TICKS);

    bool LinkUp() const;

    // Timer 2 (10 ms). A connection that ended since the last tick is a loss
    // even when the link is up again by now: the link's connection number
    // changed.
    void OnLinkPollTick();
    // The loss part of the tick alone, for the window writer's tick and the
    // USB removal notice: true when the connection seen last has gone (and
    // its loss is handled now: the read-back starts over, a transfer on it
    // ends, the writer stops). Each connection's loss is handled once.
    bool NoticeLoss();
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
    // preset's EqUser is requested; the same chain follows, watched as a
    // read-back is (repeats ask for the same slot). When the processor gives
    // up on it, "Import failed" is followed by a read-back of the current
    // settings, so that the writer only starts again over agreeing copies.
    void LoadPresetFromProcessor(int slot);
    // The slot of the preset load being watched, or -1.
    int LoadingPresetSlot() const { return m_loadSlot; }

    int ReadBackState() const { return m_readBackState; }  // 0 or 8
    int InfoPollTick() const { return m_infoPollTick; }
    bool WatchdogRunning() const { return m_watchdogRunning; }

private:
    struct BlockWatch {
        bool active = false;  // requested during this read-back and not yet whole
        int repeats = 0;      // requests after the first
    };

    void StartReadBack();
    void ForgetIdentity();
    void WatchRestart();
    void StopWatchdog();
    void WatchBlock(ParamBlock block);
    void UnwatchBlock(ParamBlock block);
    void Request(ParamBlock block);
    BlockWatch& WatchOf(ParamBlock block) { return m_watch[static_cast<size_t>(block)]; }

    DeviceLink& m_link;
    TimerUi& m_ui;
    std::function<int()> m_tcpState;
    int m_readBackState = 0;
    int m_infoPollTick = 0;
    bool m_wasUp = false;
    uint64_t m_connection = 0;  // the link's connection number when last seen up
    int m_restartTicks;
    uint32_t m_seenUpdatesDone = 0;
    int m_restartWait = -1;  // ticks left for the processor to drop the update's connection; -1: not watching
    uint64_t m_updateConnection = 0;
    bool m_watchdogRunning = false;
    std::array<BlockWatch, 3> m_watch{};  // by ParamBlock
    int m_loadSlot = -1;                  // a preset load's slot while it is watched
};

}  // namespace kestra
