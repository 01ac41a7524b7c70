// The dialog the framework tests drive: built from IDD_PROBE, it logs what
// reaches which object. Each run ends through a posted kFinish (after every
// message posted before it) or, should a test go wrong, the watchdog timer.
#pragma once
#include "framework/framework.h"
#include "probe_ids.h"

#include <functional>
#include <string>
#include <vector>

namespace probe {

inline constexpr UINT kFinish = WM_USER + 500;
inline constexpr UINT kCustom = WM_USER + 0x64;
inline constexpr UINT kThrow = WM_USER + 501;
inline constexpr UINT kPing = WM_USER + 502;
inline constexpr UINT kRun = WM_USER + 503;
inline constexpr UINT_PTR kWatchdogTimer = 99;
inline constexpr int kTimedOut = -2;

using Log = std::vector<std::string>;

std::string Narrow(const CString& text);

// Answers every message box with `answer` and keeps what it was asked.
class RecordedBoxes {
public:
    explicit RecordedBoxes(int answer = IDOK)
        : m_prompts({[this, answer](const kestra::fw::MessageBoxRequest& r) {
                         shown.push_back(r);
                         return answer;
                     },
                     {}})
    {
    }
    std::vector<kestra::fw::MessageBoxRequest> shown;

private:
    kestra::fw::ScopedPrompts m_prompts;
};

class Entry : public CEdit {
public:
    Log* log = nullptr;
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

private:
    LRESULT OnPing(WPARAM, LPARAM);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
};

class DrawnButton : public CButton {
public:
    Log* log = nullptr;
    DECLARE_MESSAGE_MAP()

private:
    void DrawItem(LPDRAWITEMSTRUCT item);
};

class ColouredText : public CStatic {
public:
    Log* log = nullptr;
    bool answers = true;
    CBrush brush{RGB(1, 2, 3)};
    DECLARE_MESSAGE_MAP()

private:
    HBRUSH CtlColor(CDC* dc, UINT kind);
};

class DrawnCombo : public CComboBox {
public:
    Log* log = nullptr;
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        if (log) log->push_back("combo draws " + std::to_string(static_cast<int>(item->itemID)));
    }
    void MeasureItem(LPMEASUREITEMSTRUCT item) override
    {
        if (log) log->push_back("combo measures");
        item->itemHeight = 30;
    }
};

class Dialog : public CDialogEx {
public:
    explicit Dialog(CWnd* parent = nullptr) : CDialogEx(IDD_PROBE, parent) {}

    Log log;
    std::function<void(Dialog&)> onInit;
    bool bindControls = true;
    bool closeOnOkCancel = false;  // false: Enter and Esc must not end the run
    bool swallowKeys = false;
    Entry entry;
    DrawnButton drawn;
    ColouredText coloured;
    DrawnCombo combo;
    CBrush parentBrush{RGB(4, 5, 6)};

    // Posts kFinish: the run ends with `result` once the queue before it is done.
    void Finish(int result) { PostMessage(kFinish, static_cast<WPARAM>(result)); }
    // Runs `step` from the modal loop, once the dialog is shown.
    void RunLater(std::function<void(Dialog&)> step)
    {
        m_later.push_back(std::move(step));
        PostMessage(kRun);
    }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

protected:
    void OnTimer(UINT_PTR id);
    void OnClose();
    LRESULT OnFinish(WPARAM result, LPARAM);
    LRESULT OnCustom(WPARAM w, LPARAM l);
    LRESULT OnThrow(WPARAM, LPARAM);
    void OnFamily(UINT id);
    void OnFamilyDoubleClick();
    void OnOddOne(UINT id);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    LRESULT OnRun(WPARAM, LPARAM);

private:
    std::vector<std::function<void(Dialog&)>> m_later;
};

}  // namespace probe
