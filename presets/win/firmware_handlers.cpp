// The main window's side of the firmware update: the file dialog, the boxes,
// the progress dialog and the status text, around the rules of
// presets/firmware_update.
#include <string>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app/loadpercent.h"
#include "framework/filedialog.h"
#include "res/resource.h"

namespace kestra {

namespace {

int64_t NowMs() { return static_cast<int64_t>(::GetTickCount64()); }

std::string ToUtf8(const CString& text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

void CKestraDlg::OnImportFirmwareFile()
{
    CFileDialog dialog(TRUE, L"img", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, L"(*.img)|*.img|(*.*)|*.*||",
                       this);
    std::string path;
    if (dialog.DoModal() == IDOK)
        path = ToUtf8(dialog.GetPathName());
    const FirmwareImportResult result = m_firmware.Import(path);
    // The writer would keep queueing windows that the processor, about to
    // restart, never takes; the next read-back starts it again.
    if (result.stopWriter)
        StopTimer(TIMER_WINDOW_WRITER);
    if (result.message != 0)
        AppMessageBox(m_hWnd, result.message, MB_OK | MB_ICONEXCLAMATION);
}

LRESULT CKestraDlg::OnDeviceBootMode(WPARAM, LPARAM)
{
    if (m_firmware.OnBootMode() && !StartFirmwareUpdate())
        PostMessage(WM_CLOSE);
    return 0;
}

bool CKestraDlg::StartFirmwareUpdate()
{
    if (!m_link.HasFirmwareImage()) {
        m_firmware.BeginAsking();
        AppMessageBox(m_hWnd, IDS_IMPORT_FIRMWARE, MB_OK);
        OnImportFirmwareFile();
        if (!m_firmware.EndAsking())
            return false;
    }
    return m_firmware.Run(
        {[this] { ShowFirmwareStatus(m_firmwareStatus.UpdateBegan()); },
         [this] {
             CLoadPercent dialog(m_link.progress, this);
             dialog.SetGiveUp([this] { return m_firmware.Stalled(NowMs()); });
             return dialog.DoModal() == IDABORT;
         },
         [this](unsigned message) {
             // The status text says it too while the box holds the user.
             OnFirmwareStatusTick();
             AppMessageBox(m_hWnd, message, MB_OK | MB_ICONEXCLAMATION);
         }},
        NowMs);
}

void CKestraDlg::OnFirmwareStatusTick()
{
    if (const std::optional<FirmwareStatusText> text =
            m_firmwareStatus.OnTick(m_link.fwUpdateMode.load() != 0, m_link.fwInterrupted.load() != 0))
        ShowFirmwareStatus(*text);
}

void CKestraDlg::ShowFirmwareStatus(FirmwareStatusText text)
{
    switch (text) {
    case FirmwareStatusText::Empty: SetDlgItemText(IDC_FIRMWARE_STATUS, L""); break;
    case FirmwareStatusText::Updating: SetDlgItemText(IDC_FIRMWARE_STATUS, LoadAppString(IDS_FW_UPDATING)); break;
    case FirmwareStatusText::Updated: SetDlgItemText(IDC_FIRMWARE_STATUS, LoadAppString(IDS_FW_UPDATED)); break;
    case FirmwareStatusText::Interrupted:
        SetDlgItemText(IDC_FIRMWARE_STATUS, LoadAppString(IDS_FW_INTERRUPTED));
        break;
    }
}

}  // namespace kestra
