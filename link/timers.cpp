/*
 * Refreshes the window's status from the link and routes each timer id to its handler: OnTick
 * compares saved mode, source and USB connection against the values last shown and refreshes only
 * what changed, while the preset name and network icon are redrawn every tick.
 */
#include "link/timers.h"

namespace kestra {

void StatusTimer::OnTick() {
    const int saveMode = m_link.saveMode.load();
    if (saveMode != m_shownSaveMode) {
        m_shownSaveMode = saveMode;
        m_ui.ShowSaveModeNumber();
    }
    int inputSource, deviceType;
    {
        // Source and device type are read together under the model mutex, so the window gets one
        // consistent pair.
        std::lock_guard lock(m_link.ModelMutex());
        inputSource = m_link.model().inputSource;
        deviceType = m_link.model().deviceType;
    }
    if (inputSource != m_shownInputSource) {
        // Called before m_shownInputSource is updated, so the labels still see the previous
        // source.
        m_ui.UpdateInputSourceLabels(m_shownInputSource, inputSource, deviceType);
        m_shownInputSource = inputSource;
        m_ui.ShowInputSourceCaption(inputSource);
        m_ui.SyncInputSourceCombo(inputSource, deviceType);
    }
    m_ui.ShowCurrentPresetName();
    m_ui.DrawNetworkStateIcon();
    const int hid = m_link.hidConnected.load();
    if (hid != m_shownHidConnected) {
        m_shownHidConnected = hid;
        m_ui.ShowLinkTypeIcon();
        m_ui.SetConnectionText(hid != 0);
        // Posted only on a change to zero, so each loss is reported once.
        if (hid == 0) m_ui.PostDeviceDisconnected();
    }
}

void LinkTimers::OnTimer(int id) {
    switch (id) {
    case TIMER_LINK_POLL: m_readBack.OnLinkPollTick(); break;
    case TIMER_READBACK_WATCHDOG: m_readBack.OnWatchdogTick(); break;
    case TIMER_WINDOW_WRITER: OnWindowWriterTick(); break;
    case TIMER_STATUS: m_status.OnTick(); break;
    case TIMER_GRAPH_SYNC:
        // Until AttachGraph supplies both pointers, timer 7 does nothing.
        if (m_graph && m_graphUi) {
            std::lock_guard lock(m_link.ModelMutex());
            GraphSyncTick(m_link.model(), *m_graph, *m_graphUi);
        }
        break;
    default: break;
    }
}

}  // namespace kestra
