// CLoadPercent: the modal progress dialog of a long transfer. It knows nothing
// of the transfer: it shows a per-mille count and closes itself once the
// count reaches 1000. Enter, Esc and its (disabled) Cancel button do nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "framework/controls.h"
#include "framework/dialog.h"

namespace kestra {

class CLoadPercent : public CDialogEx {
public:
    // progress: the transfer's count, written by other threads.
    explicit CLoadPercent(const std::atomic<uint64_t>& progress, CWnd* parent = nullptr);

    // Polled with the count: true ends the dialog early (IDABORT), for a
    // transfer that the other side stopped.
    void SetGiveUp(std::function<bool()> giveUp) { m_giveUp = std::move(giveUp); }
    // What each poll does, at once: for an owner that knows the count has
    // just moved and would not keep the user waiting for the next poll.
    void CheckCount();

    static constexpr UINT_PTR POLL_TIMER = 1;
    static constexpr UINT POLL_MS = 50;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    void OnTimer(UINT_PTR id);
    void OnOkButton() {}

    DECLARE_MESSAGE_MAP()

private:
    const std::atomic<uint64_t>& m_count;
    std::function<bool()> m_giveUp;
    CProgressCtrl m_progress;  // control 1252
};

// Whether a count closes the dialog: the high half set, or the low half at 1000 or more.
constexpr bool ProgressDone(uint64_t count)
{
    return (count >> 32) != 0 || static_cast<uint32_t>(count) >= 1000;
}

}  // namespace kestra
