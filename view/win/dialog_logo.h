// CDialogLogo: the start-up machine-model chooser. Seven models as picture
// buttons with their names; a click selects, Enter or a double click
// accepts, Cancel and Esc end the program. It closes by itself as soon as a
// connected processor has identified itself.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi.h"
#include "link/device_link.h"

namespace kestra {

class CDialogLogo : public CDialog {
public:
    // mainWindow: the window that Cancel closes; relayoutOnInfo: set when a
    // model is accepted, so that the first identification lays the window out.
    // screenDpi: as the main window's, a DPI to lay the template out for in
    // place of the screen's (0: the screen's own).
    CDialogLogo(DeviceLink& link, CWnd* mainWindow, uint8_t& relayoutOnInfo, int screenDpi = 0);

    int SelectedModel() const { return m_selectedModel; }
    // Closes the chooser once the processor is identified; the poll does the
    // same within its period, this at once when the identification is told.
    void CloseIfIdentified();
    // The program is ending: the chooser goes with it, whatever closed it.
    void CloseWithProgram();

    static constexpr UINT_PTR POLL_TIMER = 1;
    static constexpr UINT POLL_MS = 5;

protected:
    BOOL OnInitDialog() override;
    // Enter accepts although the template's IDOK button is hidden; Esc cancels.
    void OnOK() override { OnAccept(); }
    void OnCancel() override { OnCancelButton(); }

    void OnSelectModel(UINT id);
    void OnAcceptModel(UINT id);
    void OnAccept();
    void OnCancelButton();
    void OnTimer(UINT_PTR id);
    LRESULT OnNcHitTest(CPoint point);
    void OnPaint();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void RedrawPictures();

    DECLARE_MESSAGE_MAP()

private:
    DeviceLink& m_link;
    CWnd* m_mainWindow;
    uint8_t& m_relayoutOnInfo;
    CBitmap m_bkBitmap;
    BITMAP m_bkInfo{};
    int m_selectedModel = 1;
    CFont m_nameFont;
    int m_fontHeight = 12;
    // Identifications the model had seen when the chooser opened.
    uint32_t m_identifyCountAtOpen = 0;
    std::vector<BYTE> m_screenTemplate;
};

}  // namespace kestra
