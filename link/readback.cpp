#include "link/readback.h"

#include <algorithm>

namespace kestra {

ReadBack::ReadBack(DeviceLink& link, TimerUi& ui, std::function<int()> tcpState, int restartTicks)
    : m_link(link), m_ui(ui), m_tcpState(std::move(tcpState)), m_restartTicks(restartTicks),
      m_seenUpdatesDone(link.fwUpdatesDone.load()) {}

bool ReadBack::LinkUp() const { return m_link.hidConnected.load() == 1 || (m_tcpState && m_tcpState() != 0); }

void ReadBack::StopWatchdog() {
    m_watch = {};
    m_loadSlot = -1;
    if (!m_watchdogRunning) return;
    m_watchdogRunning = false;
    m_ui.StopTimer(TIMER_READBACK_WATCHDOG);
}

void ReadBack::WatchBlock(ParamBlock block) {
    WatchOf(block) = {true, 0};
    m_link.BlockTick(block).store(0);
}

// The block is whole: the watchdog ends with the last block it waited for.
void ReadBack::UnwatchBlock(ParamBlock block) {
    WatchOf(block).active = false;
    if (std::none_of(m_watch.begin(), m_watch.end(), [](const BlockWatch& w) { return w.active; })) StopWatchdog();
}

void ReadBack::Request(ParamBlock block) {
    switch (block) {
    case ParamBlock::EqUser:
        if (m_loadSlot >= 0) {
            // A preset's names do not travel with it: the caption keeps them.
            m_link.RequestPresetEqUser(m_loadSlot);
            break;
        }
        m_link.RequestEqUser(0);
        {
            std::lock_guard lock(m_link.ModelMutex());
            m_link.model().eqUser3Requested = 0;
        }
        m_link.presetNamesReceived.store(0);
        m_link.StartProgress(m_connection);
        break;
    case ParamBlock::EqUser2: m_link.RequestEqUser2(); break;
    case ParamBlock::EqUser3: m_link.RequestEqUser3(); break;
    }
}

// The next information answer identifies the processor anew and starts its
// read-back, as on a new connection.
void ReadBack::ForgetIdentity() {
    m_infoPollTick = 0;
    m_link.deviceInfoReceived.store(0);
    m_link.presetNamesReceived.store(0);
    m_readBackState = 0;
}

bool ReadBack::NoticeLoss() {
    if (!m_wasUp) return false;
    // Up first, then the number: a connection that is up under the number
    // read here is the one seen, or a later one.
    const bool up = LinkUp();
    if (up && m_link.connection.load() == m_connection) return false;
    m_wasUp = false;
    ForgetIdentity();
    // The watchdog would otherwise stay armed, counting nothing, and a
    // transfer's progress dialog would wait for a 1000 that no reply will
    // bring.
    StopWatchdog();
    m_link.readbackTick.store(0);
    m_link.LinkLost(m_connection);
    // Windows written now would only wait for a connection that starts
    // clean and reads the processor back before it writes.
    m_ui.StopTimer(TIMER_WINDOW_WRITER);
    return true;
}

void ReadBack::OnLinkPollTick() {
    NoticeLoss();
    if (LinkUp()) {
        if (!m_wasUp) {
            m_wasUp = true;
            m_connection = m_link.connection.load();
        }
        if (m_infoPollTick == 0) m_link.SendInfoQuery();
        m_infoPollTick = (m_infoPollTick + 1) % INFO_POLL_TICKS;
    } else {
        ForgetIdentity();
    }
    WatchRestart();
    if (m_readBackState == 0 && m_link.deviceInfoReceived.load() == 1 && !m_ui.HoldReadBack()) StartReadBack();
}

void ReadBack::WatchRestart() {
    const uint32_t done = m_link.fwUpdatesDone.load();
    if (done != m_seenUpdatesDone) {
        m_seenUpdatesDone = done;
        m_restartWait = m_restartTicks;
        m_updateConnection = m_link.FirmwareConnection();
    }
    if (m_restartWait < 0) return;
    // Dropped as a restart does: the next connection is read back anyway.
    if (!m_wasUp || m_connection != m_updateConnection) {
        m_restartWait = -1;
        return;
    }
    if (m_restartWait-- > 0) return;
    ForgetIdentity();
}

void ReadBack::StartReadBack() {
    m_readBackState = 8;
    m_ui.StopTimer(TIMER_WINDOW_WRITER);
    m_link.RequestEqUser(0);
    {
        std::lock_guard lock(m_link.ModelMutex());
        m_link.model().eqUser3Requested = 0;
    }
    m_link.presetNamesReceived.store(0);
    m_link.StartProgress(m_connection);
    m_watch = {};
    m_loadSlot = -1;
    // Each read-back gets its full four seconds, whatever an earlier one left.
    WatchBlock(ParamBlock::EqUser);
    m_watchdogRunning = true;
    m_ui.StartTimer(TIMER_READBACK_WATCHDOG, TIMER_READBACK_WATCHDOG_MS);
    m_ui.RunProgressDialog();
}

void ReadBack::OnWatchdogTick() {
    if (m_link.deviceInfoReceived.load() != 1) return;
    for (ParamBlock block : {ParamBlock::EqUser, ParamBlock::EqUser2, ParamBlock::EqUser3}) {
        BlockWatch& w = WatchOf(block);
        if (!w.active) continue;
        const int tick = m_link.BlockTick(block).fetch_add(1) + 1;
        if (w.repeats < READBACK_REPEATS && tick >= READBACK_RETRY_TICKS) {
            ++w.repeats;
            m_link.BlockTick(block).store(0);
            Request(block);
        } else if (w.repeats == READBACK_REPEATS && tick > READBACK_GIVE_UP_TICKS) {
            // The model keeps its values and the writer stays off: nothing is
            // written over a processor that was never read back whole.
            const bool presetLoad = m_loadSlot >= 0;
            m_link.EndProgress(ProgressEnd::Stalled);
            StopWatchdog();
            m_link.BlockTick(block).store(0);
            m_ui.ShowImportFailed();
            // A preset load may have left the processor on the preset and the
            // model on the old settings: the current settings are read back
            // as after a connection before the writer runs again.
            if (presetLoad && LinkUp() && m_link.deviceInfoReceived.load() == 1) StartReadBack();
            return;
        }
    }
}

EqUserDecodeResult ReadBack::OnEqUserReceived() {
    EqUserDecodeResult r;
    {
        std::lock_guard lock(m_link.ModelMutex());
        r = DecodeEqUser(m_link.model());
    }
    // The watchdog goes on with the blocks this one asks for, as long as it
    // watches this read-back (not a preset load, not a late block after a give-up).
    const bool watched = WatchOf(ParamBlock::EqUser).active;
    if (r.requestEqUser2) m_link.RequestEqUser2();
    if (r.requestEqUser3) m_link.RequestEqUser3();
    if (watched) {
        if (r.requestEqUser2) WatchBlock(ParamBlock::EqUser2);
        if (r.requestEqUser3) WatchBlock(ParamBlock::EqUser3);
    }
    if (r.stopWatchdog) UnwatchBlock(ParamBlock::EqUser);
    return r;
}

EqUser2DecodeResult ReadBack::OnEqUser2Received() {
    EqUser2DecodeResult r;
    {
        std::lock_guard lock(m_link.ModelMutex());
        r = DecodeEqUser2(m_link.model());
    }
    UnwatchBlock(ParamBlock::EqUser2);
    if (r.armSyncTimer) m_ui.StartTimer(TIMER_WINDOW_WRITER, TIMER_WINDOW_WRITER_MS);
    return r;
}

EqUser3DecodeResult ReadBack::OnEqUser3Received() {
    EqUser3DecodeResult r;
    {
        std::lock_guard lock(m_link.ModelMutex());
        r = DecodeEqUser3(m_link.model());
    }
    UnwatchBlock(ParamBlock::EqUser3);
    return r;
}

void ReadBack::LoadPresetFromProcessor(int slot) {
    m_ui.StopTimer(TIMER_WINDOW_WRITER);
    m_link.presetSlot.store(slot);
    m_watch = {};
    m_loadSlot = slot;
    WatchBlock(ParamBlock::EqUser);
    m_link.RequestPresetEqUser(slot);
    if (!m_watchdogRunning) {
        m_watchdogRunning = true;
        m_ui.StartTimer(TIMER_READBACK_WATCHDOG, TIMER_READBACK_WATCHDOG_MS);
    }
}

}  // namespace kestra
