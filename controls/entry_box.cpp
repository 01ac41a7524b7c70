/*
 * Converts window text between UTF-16 and UTF-8, keeps a single-line box scrolled to its first
 * character, and carries out the command lists that the entry-box rules return. It also defines
 * the delay and master-volume box members that read or write the shared model, each under the
 * model lock, with the window text set after the lock is released.
 */
#include "controls/entry_box.h"

#include "channels/levels.h"
#include "framework/app.h"
#include "model/delay_format.h"

namespace kestra::controls {

std::string WindowTextUtf8(const CWnd& window)
{
    const CString text = window.GetWindowText();
    const int length = text.GetLength();
    if (length == 0) return std::string();
    // The first call, with no buffer, returns the number of UTF-8 bytes needed. The second call
    // fills a string of exactly that size.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.GetString(), length, out.data(), n, nullptr, nullptr);
    return out;
}

CString Utf8ToWide(const std::string& text)
{
    if (text.empty()) return CString();
    // Same two-pass pattern: the first call returns the count of wide characters.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return CString(std::move(wide));
}

void ShowFromFirstCharacter(CEdit& box)
{
    HWND hwnd = box.GetSafeHwnd();
    // For a single-line box: the index of the first character it shows.
    if (!hwnd || ::SendMessageW(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0) == 0)
        return;
    DWORD start = 0, end = 0;
    ::SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    ::SendMessageW(hwnd, EM_SETSEL, 0, 0);
    ::SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
    ::SendMessageW(hwnd, EM_SETSEL, start, end);
    ::SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
}

void ApplyBoxCommands(CEdit& box, const std::vector<BoxCommand>& commands, CNewSliderCtrl* slider, CWnd* muteButton)
{
    for (const BoxCommand& c : commands) {
        switch (c.kind) {
        case BoxCommand::SetText: box.SetWindowText(Utf8ToWide(c.text)); break;
        // SetSel's third argument means do not scroll, so a command with scroll set passes false.
        case BoxCommand::SelectAll: box.SetSel(0, -1, !c.scroll); break;
        case BoxCommand::TakeFocus:
            // A disabled box cannot hold the focus; it still selects its text.
            if (box.IsWindowEnabled()) box.SetFocus();
            break;
        case BoxCommand::SetSlider:
            if (slider) {
                slider->SetPos(c.value);
                slider->Invalidate();
            }
            break;
        case BoxCommand::MuteCaption:
            if (muteButton) {
                // The first caption is used when value is nonzero, that is, for a muted result.
                muteButton->SetWindowText(c.value ? L"静音" : L"非静音");
                muteButton->Invalidate();
            }
            break;
        case BoxCommand::Send: {
            // Each Send names its target: the main window, or the box's parent dialog.
            CWnd* target = c.target == MessageTarget::MainWindow ? AfxGetMainWnd() : box.GetParent();
            if (target) target->SendMessage(c.message, static_cast<WPARAM>(c.wParam), static_cast<LPARAM>(c.lParam));
            break;
        }
        case BoxCommand::FocusBox:
            // Only a main window that implements EntryBoxDirectory can pass the focus on. The
            // neighbour receives MSG_EDIT_FOCUS and runs its own FocusRequest rules.
            if (auto* directory = dynamic_cast<EntryBoxDirectory*>(AfxGetMainWnd()))
                if (CWnd* next = directory->FindEntryBox(c.box)) next->SendMessage(MSG_EDIT_FOCUS);
            break;
        }
    }
}

}  // namespace kestra::controls

void CEditDelayBox::SetValue(int samples)
{
    {
        const auto lock = kestra::controls::LockModel();
        // The value is stored in the channel's delay in the model, not in the box. RefreshText
        // then takes the lock again to format it.
        kestra::g_model.delay[m_channel].SetValue(samples);
    }
    RefreshText();
}

void CEditDelayBox::RefreshText()
{
    std::string text;
    {
        const auto lock = kestra::controls::LockModel();
        kestra::FormatDelay(GetValue(), text, kestra::g_model.delayUnit);
    }
    SetWindowText(kestra::controls::Utf8ToWide(text));
}

void CEditDelayCale::SetValue(int steps)
{
    // The calculator box keeps its value in its own holder. The model lock is needed only to read
    // the delay unit.
    m_holder.m_value = steps;
    std::string text;
    {
        const auto lock = kestra::controls::LockModel();
        kestra::FormatDelay(steps, text, kestra::g_model.delayUnit);
    }
    SetWindowText(kestra::controls::Utf8ToWide(text));
}

void CEditSystemVol::UpdateMuteButton()
{
    kestra::MuteChange change;
    {
        const auto lock = kestra::controls::LockModel();
        change = kestra::SyncMasterMute(kestra::g_model);
    }
    // The caption changes only when SyncMasterMute reports a change, and it shows the muted
    // caption for Muted.
    if (change != kestra::MuteChange::None) Apply({kestra::MuteCaptionCommand(change == kestra::MuteChange::Muted)});
}
