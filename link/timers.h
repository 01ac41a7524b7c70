// The link's timers as tick functions: the main window's OnTimer calls
// OnTimer(id) for each WM_TIMER; tests call the ticks directly, so the
// read-back, the watchdog and the window writer run without waiting.
#pragma once

#include <functional>

#include "link/readback.h"
#include "link/sync.h"
#include "link/sync_graph.h"
#include "link/timers_ui.h"

namespace kestra {

// Timer 11: refreshes what changed since the last tick and reports the loss
// of the USB link once.
class StatusTimer {
public:
    StatusTimer(DeviceLink& link, TimerUi& ui) : m_link(link), m_ui(ui) {}
    void OnTick();
    // The source the window's source caption, combo box and routing labels
    // were last brought in line with; UpdateInputSourceLabels still sees the
    // previous one here.
    int ShownInputSource() const { return m_shownInputSource; }

private:
    DeviceLink& m_link;
    TimerUi& m_ui;
    int m_shownSaveMode = 0;
    int m_shownInputSource = 1;
    int m_shownHidConnected = 0;
};

class LinkTimers {
public:
    LinkTimers(DeviceLink& link, TimerUi& ui, std::function<int()> tcpState,
               int restartTicks = UPDATE_RESTART_TICKS)
        : m_link(link), m_readBack(link, ui, std::move(tcpState), restartTicks), m_status(link, ui) {}

    // Timers 2, 7 (once a graph is attached), 10, 11 and 13; any other id
    // does nothing here.
    void OnTimer(int id);
    // The response graph and the controls that follow it, for timer 7.
    void AttachGraph(GraphView* graph, GraphSyncUi* ui) {
        m_graph = graph;
        m_graphUi = ui;
    }

    ReadBack& readBack() { return m_readBack; }
    const StatusTimer& status() const { return m_status; }
    // Timer 10. A connection lost since the last look stops the writer
    // before it writes: its windows would reach a processor not read back.
    SyncPassResult OnWindowWriterTick() { return m_readBack.NoticeLoss() ? SyncPassResult{} : SyncPass(m_link); }

private:
    DeviceLink& m_link;
    ReadBack m_readBack;
    StatusTimer m_status;
    GraphView* m_graph = nullptr;
    GraphSyncUi* m_graphUi = nullptr;
};

}  // namespace kestra
