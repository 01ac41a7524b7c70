// CDialogFile (template 302): the Preset Manager. Five buttons close it and
// hand their action to the main window; backup and restore run while it
// stays open, with a progress bar that follows the link's block counters
// every 50 ms. What it offers and how a transfer ends is the PresetManager's
// rule; this window shows it and says how a transfer failed.
#pragma once

#include <array>
#include <functional>

#include "controls/secondarydialog.h"
#include "link/device_link.h"
#include "presets/preset_manager.h"
#include "res/resource.h"

namespace kestra {

// The seven action buttons by PresetManagerAction, with their labels.
struct PresetManagerButton {
    int id;
    UINT label;
};
inline constexpr std::array<PresetManagerButton, PRESET_ACTION_COUNT> PRESET_MANAGER_BUTTONS = {{
    {IDC_FILE_LOAD_FROM_DEVICE, IDS_LOAD_FROM_DEVICE},
    {IDC_FILE_SAVE_TO_DEVICE, IDS_SAVE_TO_DEVICE},
    {IDC_FILE_LOAD_FROM_PC, IDS_LOAD_FROM_PC},
    {IDC_FILE_SAVE_TO_PC, IDS_SAVE_TO_PC},
    {IDC_FILE_DELETE_ON_DEVICE, IDS_DELETE_ON_DEVICE},
    {IDC_FILE_RESTORE_ALL, IDS_RESTORE_ALL},
    {IDC_FILE_BACKUP_ALL, IDS_BACKUP_ALL},
}};
// The five that close the Preset Manager.
inline constexpr std::array<int, 5> PRESET_SINGLE_ACTION_IDS = {
    IDC_FILE_LOAD_FROM_DEVICE, IDC_FILE_SAVE_TO_DEVICE, IDC_FILE_LOAD_FROM_PC, IDC_FILE_SAVE_TO_PC,
    IDC_FILE_DELETE_ON_DEVICE};

class CDialogFile : public CSecondaryDialog {
public:
    // linkUp: whether a link to the processor is up (see PresetManager).
    explicit CDialogFile(DeviceLink& link, std::function<bool()> linkUp = {}, CWnd* parent = nullptr);

    const PresetManager& Manager() const { return m_manager; }
    // The program is ending: a running transfer stops (reason Closed) and
    // the Preset Manager goes with the program, without a message.
    void CloseWithProgram();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter never closes the Preset Manager.
    void OnOK() override {}
    // Closing over a running transfer asks first, naming it, and ends it
    // with its message when the user agrees; it never drops one silently.
    // The poll waits while the question is up; a transfer that ended
    // meanwhile is told as it ended, and the answer then does nothing.
    void OnCancel() override;
    void OnSingleAction(UINT id);
    void OnLoadAllFromPc();
    void OnSaveAllToPc();
    void OnTimer(UINT_PTR id);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);

    DECLARE_MESSAGE_MAP()

private:
    // The bar and the buttons as the manager's view says; then the message
    // of a failed end.
    void Show(TransferEnd end);

    PresetManager m_manager;
    bool m_closedWithProgram = false;
    CProgressCtrl m_progress;
    CFont m_titleFont;
    CFont m_buttonFont;
};

}  // namespace kestra
