/*
 * Polls the shared count on a 50 ms timer and moves the bar to the count's low half. It ends the
 * modal dialog with 1 once ProgressDone holds, or with IDABORT when the give-up callback returns
 * true. CheckCount is both the timer's work and a direct call an owner may make between polls.
 */
#include "app/loadpercent.h"

#include "res/resource.h"

namespace kestra {

CLoadPercent::CLoadPercent(const std::atomic<uint64_t>& progress, CWnd* parent)
    : CDialogEx(IDD_LOADPERCENT, parent), m_count(progress)
{
}

const MessageMap* CLoadPercent::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_TIMER, &CLoadPercent::OnTimer>(),
        HandleCommand<IDOK, &CLoadPercent::OnOkButton>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CDialogEx>(rows);
    return &map;
}

void CLoadPercent::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOAD_PROGRESS, m_progress);
}

BOOL CLoadPercent::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetTimer(POLL_TIMER, POLL_MS);
    // The bar's top is the same 1000 at which ProgressDone closes the dialog.
    m_progress.SetRange32(1, 1000);
    return TRUE;
}

void CLoadPercent::CheckCount()
{
    // A direct call before the window exists, or after it is gone, does nothing.
    if (!GetSafeHwnd())
        return;
    const uint64_t count = m_count.load();
    m_progress.SetPos(static_cast<int>(static_cast<uint32_t>(count)));
    if (ProgressDone(count))
        EndDialog(1);
    else if (m_giveUp && m_giveUp())
        EndDialog(IDABORT);
}

void CLoadPercent::OnTimer(UINT_PTR id)
{
    if (id == POLL_TIMER)
        CheckCount();
    CDialogEx::OnTimer(id);
}

}  // namespace kestra
