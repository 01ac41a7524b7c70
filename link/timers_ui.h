// The window-side effects of the link's timers. The main window implements it
// with SetTimer/KillTimer, its progress dialog, message boxes and control
// refreshes; tests implement it with records.
#pragma once

namespace kestra {

enum TimerId : int {
    TIMER_LINK_POLL = 2,           // 10 ms: information query, read-back start
    TIMER_GRAPH_SYNC = 7,          // 120 ms: model and response graph
    TIMER_WINDOW_WRITER = 10,      // 100 ms: first changed window of each block
    TIMER_STATUS = 11,             // 300 ms: status texts and icons
    TIMER_READBACK_WATCHDOG = 13,  // 100 ms: EqUser request retries and give-up
};

constexpr int TIMER_LINK_POLL_MS = 10;
constexpr int TIMER_GRAPH_SYNC_MS = 120;
constexpr int TIMER_WINDOW_WRITER_MS = 100;
constexpr int TIMER_STATUS_MS = 300;
constexpr int TIMER_READBACK_WATCHDOG_MS = 100;

struct TimerUi {
    virtual ~TimerUi() = default;
    virtual void StartTimer(int id, int periodMs) = 0;
    virtual void StopTimer(int id) = 0;
    // Runs the progress dialog modally (CLoadPercent); returns once the
    // progress has reached 1000. The timers keep running meanwhile.
    virtual void RunProgressDialog() = 0;
    // "Import failed" (string 143) in a message box owned by the main window.
    virtual void ShowImportFailed() = 0;
    // True while the read-back must not start yet: the model chooser is up,
    // and a read-back's progress dialog nested inside it would keep it from
    // returning, so the window would be laid out for the identified device
    // only after the whole transfer (and a close request meanwhile would
    // find the chooser still running).
    virtual bool HoldReadBack() { return false; }

    // Timer 11's refreshes.
    virtual void ShowSaveModeNumber() {}
    // A change of source, handed the one reading of the source and the
    // device type that the tick made, since the reply threads may write both
    // at any moment: the labels relabelled from the source shown so far, the
    // caption and the combo box brought in line with the new one.
    virtual void UpdateInputSourceLabels(int shownSource, int source, int deviceType) {}
    virtual void ShowInputSourceCaption(int source) {}
    virtual void SyncInputSourceCombo(int source, int deviceType) {}
    virtual void ShowCurrentPresetName() {}
    virtual void DrawNetworkStateIcon() {}
    virtual void ShowLinkTypeIcon() {}
    // The connection text: "Connected" (string 184) or "Disconnect" (185),
    // then the redraw of its area.
    virtual void SetConnectionText(bool connected) {}
    virtual void PostDeviceDisconnected() {}
};

}  // namespace kestra
