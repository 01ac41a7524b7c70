// The main window's side of the Preset Manager and of the preset text file:
// button 1410, the actions the Preset Manager hands over, and saving and
// loading one preset as a PC text file.
#include <utility>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app/messages.h"
#include "presets/win/pc_file_dialogs.h"
#include "link/file_bytes.h"
#include "presets/pc_file.h"
#include "presets/preset_manager.h"
#include "presets/preset_text_file.h"
#include "presets/win/dialogfile.h"
#include "res/control_ids.h"

namespace kestra {

void CKestraDlg::OnPresetManager()
{
    // The lambda asks m_timers whether the link is up each time the dialog calls it.
    CDialogFile dialog(m_link, [this] { return m_timers.readBack().LinkUp(); });
    // m_openPresetManager points at this stack dialog only while DoModal runs; the previous value
    // is put back afterwards, so the pointer never outlives the dialog.
    CDialogFile* outer = std::exchange(m_openPresetManager, &dialog);
    dialog.DoModal();
    m_openPresetManager = outer;
}

LRESULT CKestraDlg::OnPresetAction(WPARAM action, LPARAM arg)
{
    switch (action) {
    case PRESET_LOAD_FROM_DEVICE: OnLoadPresetFromDevice(); break;
    case PRESET_SAVE_TO_DEVICE: OnSavePresetToDevice(); break;
    case PRESET_LOAD_FROM_PC: OnLoadPresetFromPc(); break;
    case PRESET_SAVE_TO_PC: OnSavePresetToPc(); break;
    case PRESET_DELETE_ON_DEVICE: OnDeletePresetsOnDevice(); break;
    // Restore starts from block 0; backup passes only the low byte of arg.
    case PRESET_RESTORE_ALL: m_link.SendAllPresetsBlock(0); break;
    case PRESET_BACKUP_ALL: m_link.SendBackupRequest(static_cast<uint8_t>(arg)); break;
    default: break;
    }
    return 0;
}

void CKestraDlg::OnSavePresetToPc()
{
    const auto path = AskSavePath(this, L"txt", IDS_TEXT_FILE_NAME, IDS_TEXT_FILE_FILTER);
    if (!path) return;
    std::vector<uint8_t> bytes;
    {
        // The model is read under the link's mutex, and the file is written only after the lock is
        // released.
        std::lock_guard lock(m_link.ModelMutex());
        bytes = PresetTextFileBytes(g_model);
    }
    AppMessageBox(m_hWnd, WriteFileBytes(*path, bytes) ? IDS_SAVE_SUCCESS : IDS_FILE_NOT_WRITTEN);
}

void CKestraDlg::OnLoadPresetFromPc()
{
    const auto path = AskOpenPath(this, L"txt", L"(*.txt)|*.txt|(*.*)|*.*||");
    if (!path) return;
    // Files without a .txt extension get the mismatch box and are never opened.
    if (!FileExtensionIs(*path, "txt")) {
        AppMessageBox(m_hWnd, IDS_FILE_MISMATCH);
        return;
    }
    // The read is bounded by PRESET_TEXT_MAX_FILE_BYTES; a false result shows the not-read box.
    const auto bytes = ReadFileBytes(*path, PRESET_TEXT_MAX_FILE_BYTES);
    if (!bytes) {
        AppMessageBox(m_hWnd, IDS_FILE_NOT_READ);
        return;
    }
    PresetTextRefresh refresh;
    bool replaced = false;
    {
        std::lock_guard lock(m_link.ModelMutex());
        // Parsing, applying and finishing all happen under one lock, so no other holder of the
        // mutex sees a half-applied file.
        const PresetTextRead read = ReadPresetText(*bytes, g_model.maxDelay);
        if (read.formatError) {
            // Checked before anything was applied: the model is as it was.
            AppMessageBox(m_hWnd, IDS_FILE_MISMATCH);
            return;
        }
        refresh = ApplyPresetText(g_model, read);
        FinishPresetTextLoad(g_model);
        replaced = read.replaced;
    }
    // Controls are redrawn after the lock is released, and refresh says which groups need it.
    RefreshChannelStrip();
    for (CNewSliderCtrl& slider : m_levelSliders) slider.Invalidate();
    m_masterSlider.Invalidate();
    if (refresh.currentChannelEq) {
        RefreshEqControls();
        for (CNewSliderCtrl& slider : m_bandSliders) slider.Invalidate();
    }
    // routingRows has one bit per output; for example, a value of 5 redraws the routing cells of
    // outputs 0 and 2.
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        if (refresh.routingRows & (1u << o))
            for (int id : res::ROUTING_CELL_IDS[static_cast<size_t>(o)]) InvalidateItem(id);
    if (refresh.highMixButton) InvalidateItem(IDC_HIGH_MIX_CHECK);
    // The pair and quad mode combos go back to their first entry whatever the file held.
    for (int id : res::PAIR_COMBO_IDS) SendDlgItemMessage(id, CB_SETCURSEL, 0);
    SendDlgItemMessage(IDC_QUAD_MODE, CB_SETCURSEL, 0);
    RedrawChannelButtons();
    RedrawLinkButtons();
    RedrawCurveButtons();
    RedrawBridgeButtons();
    RedrawDelayUnitButtons();
    if (replaced) AppMessageBox(m_hWnd, IDS_FILE_VALUES_REPLACED);
}

}  // namespace kestra
