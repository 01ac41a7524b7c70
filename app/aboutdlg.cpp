#include "app/aboutdlg.h"

#include "app/app_globals.h"
#include "res/resource.h"

namespace kestra {

CAboutDlg::CAboutDlg(CString deviceVersion, CWnd* parent)
    : CDialogEx(IDD_ABOUTBOX, parent), m_deviceVersion(std::move(deviceVersion))
{
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetDlgItemText(IDC_ABOUT_FW_VERSION, m_deviceVersion);
    // The text is transparent over the box: its old pixels must go.
    if (HWND fw = GetDlgItemHandle(IDC_ABOUT_FW_VERSION)) {
        CRect r;
        ::GetWindowRect(fw, &r);
        ScreenToClient(&r);
        InvalidateRect(&r);
    }
    SetDlgItemText(IDC_ABOUT_SW_VERSION, SOFTWARE_VERSION);
    return TRUE;
}

}  // namespace kestra
