// The small dialogs of the device presets and of channel renaming: save the
// settings to a slot under a name (CSaveModeToDsp, template 152), load a
// slot (CImportModeDsp, 154), delete presets 1 to 6 (CDialogDelectModeDsp,
// 811) and rename an output channel (CSaveChannelName, 427). They share one
// look: a dark body dragged by any free point, grey transparent statics, and
// OK, Cancel, QUIT and All drawn from one pair of bitmaps with their text
// from the string table, since the templates are Chinese only and serve
// every interface language.
#pragma once

#include <array>
#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi.h"
#include "link/device_link.h"

namespace kestra {

class CPresetDialogLook : public CDialogEx {
public:
    CPresetDialogLook(UINT templateId, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    LRESULT OnNcHitTest(CPoint point);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);

    // The string of a push button this dialog draws, or 0.
    virtual UINT ButtonText(int id) const;
    // Items other than the push buttons: true when drawn.
    virtual bool DrawOtherItem(int, LPDRAWITEMSTRUCT) { return false; }
    // A control that keeps the system's colours (null) or has a brush of its own.
    virtual bool KeepsSystemColours(int) const { return false; }
    virtual HBRUSH OwnBrush(int) { return nullptr; }
    // A static's text from the string table, in the label font.
    void SetLabel(int id, UINT stringId);
    // Invalidates the part of this dialog under a transparent control.
    void RedrawControl(int id);

    CBrush m_bodyBrush;
    CFont m_labelFont;
    CFont m_buttonFont;

    DECLARE_MESSAGE_MAP()
};

// The slot dialogs: one class, with the save dialog's editable name and the
// load dialog's read-only one.
enum class SlotDialogKind { Save, Load };

class CPresetSlotDialog : public CPresetDialogLook {
public:
    // slot: the current one; names: the seven slots' fields, converted from
    // the system's ANSI code page now (the dialog reads nothing else later).
    CPresetSlotDialog(SlotDialogKind kind, int slot, const std::array<NameBytes, PRESET_SLOTS>& names, CWnd* parent);

    int GetSelectedSlot() const { return m_slot; }
    // The typed name (save dialog).
    void GetPresetName(CString& name) const { name = m_name; }
    const std::array<CString, PRESET_SLOTS>& SlotNames() const { return m_slotNames; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSelchangeSlot();
    void ShowSlotName();
    bool KeepsSystemColours(int id) const override;
    HBRUSH OwnBrush(int id) override;

    DECLARE_MESSAGE_MAP()

private:
    SlotDialogKind m_kind;
    int m_slot;
    CString m_name;
    std::array<CString, PRESET_SLOTS> m_slotNames;
    CBrush m_nameBrush;  // the load dialog's read-only name box
};

class CSaveModeToDsp : public CPresetSlotDialog {
public:
    CSaveModeToDsp(int slot, const std::array<NameBytes, PRESET_SLOTS>& names, CWnd* parent = nullptr)
        : CPresetSlotDialog(SlotDialogKind::Save, slot, names, parent) {}
};

class CImportModeDsp : public CPresetSlotDialog {
public:
    CImportModeDsp(int slot, const std::array<NameBytes, PRESET_SLOTS>& names, CWnd* parent = nullptr)
        : CPresetSlotDialog(SlotDialogKind::Load, slot, names, parent) {}
};

// Deletes presets 1 to 6 on the processor: the choice as six toggles and
// All, OK asks and sends, and the status line shows the processor's
// acknowledgement. It stays open until QUIT.
class CDialogDelectModeDsp : public CPresetDialogLook {
public:
    explicit CDialogDelectModeDsp(DeviceLink& link, CWnd* parent = nullptr);

    int DeleteMask() const { return m_deleteMask; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTogglePreset(UINT id);
    void OnToggleAll();
    void OnTimer(UINT_PTR id);
    UINT ButtonText(int id) const override;
    bool DrawOtherItem(int id, LPDRAWITEMSTRUCT item) override;

    DECLARE_MESSAGE_MAP()

private:
    void SetStatus(UINT stringId);
    void RedrawToggles();

    DeviceLink& m_link;
    int m_deleteMask = 0;
    CFont m_statusFont;
};

// Renames one output channel: shows its stored name and takes a new one of
// at most six characters.
class CSaveChannelName : public CPresetDialogLook {
public:
    // field: the channel's name as the processor stores it.
    CSaveChannelName(int channel, const NameBytes& field, CWnd* parent = nullptr);

    void GetChannelName(CString& name) const { name = m_newName; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOkButton();
    bool KeepsSystemColours(int id) const override;

    DECLARE_MESSAGE_MAP()

private:
    int m_channel;
    CString m_currentName;
    CString m_newName;
};

// The default name of a channel ("CH1".."CH16") from the string table.
CString DefaultChannelName(int channel);

}  // namespace kestra
