// CAboutDlg: the About box with this program's version and the processor's.
#pragma once

#include "framework/dialog.h"

namespace kestra {

class CAboutDlg : public CDialogEx {
public:
    // deviceVersion: the processor's version text, empty before any processor
    // identified itself.
    explicit CAboutDlg(CString deviceVersion, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;

private:
    CString m_deviceVersion;
};

}  // namespace kestra
