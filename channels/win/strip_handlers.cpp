// The main window's channel-strip buttons: mute, master mute, phase, the
// bridge buttons with their hidden boxes, and the link buttons. Each asks the
// rules in channels/ what to change, asks the user where they say so, and
// carries out the window commands they answer.
#include <algorithm>
#include <mutex>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "channels/bridge_link.h"
#include "channels/strip.h"
#include "framework/msgbox.h"
#include "model/values.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

// Gives the button's position in its id array, which is the channel or pair index, or -1 when the
// id is not in the array.
template <size_t N>
int IndexOf(const std::array<int, N>& ids, UINT id)
{
    const auto it = std::find(ids.begin(), ids.end(), static_cast<int>(id));
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

}  // namespace

// The string resource is a format whose two arguments are the two channel names. The return value
// is the message box's answer, for example IDYES or IDNO.
int CKestraDlg::AskStripQuestion(const StripQuestion& question)
{
    // Names are kept in the system's ANSI code page, as the processor has them.
    const CString first = CString::FromAnsi(m_link.ChannelName(question.first).c_str());
    const CString second = CString::FromAnsi(m_link.ChannelName(question.second).c_str());
    CString text;
    text.Format(LoadAppString(static_cast<UINT>(question.stringId)).GetString(), first.GetString(), second.GetString());
    return AfxMessageBoxEx(m_hWnd, text, g_appTitle, MB_YESNO | MB_ICONEXCLAMATION, g_langId);
}

void CKestraDlg::OnMuteButton(UINT id)
{
    const int channel = IndexOf(res::MUTE_BUTTON_IDS, id);
    // In each handler, the rules compute an EqView while the model mutex is held. ApplyEqView then
    // runs after the mutex is released.
    if (channel < 0) return;
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        view = ClickMute(g_model, channel);
    }
    ApplyEqView(view);
}

void CKestraDlg::OnMasterMute()
{
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        view = ClickMasterMute(g_model);
    }
    ApplyEqView(view);
}

void CKestraDlg::OnPhaseButton(UINT id)
{
    const int channel = IndexOf(res::PHASE_BUTTON_IDS, id);
    if (channel < 0) return;
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        view = ClickPhase(g_model, channel);
    }
    ApplyEqView(view);
}

int CKestraDlg::ConfirmBridge(int first, int second)
{
    return AskStripQuestion(StripQuestion{IDS_CONFIRM_BRIDGE, first, second});
}

void CKestraDlg::ToggleBridgePair(int pair)
{
    // Also rejects the -1 that IndexOf returns for an unknown id.
    if (pair < 0 || pair >= PAIR_COUNT) return;
    std::optional<StripQuestion> question;
    {
        std::lock_guard lock(m_link.ModelMutex());
        question = BridgeQuestion(g_model, pair);
    }
    // The question is asked without the model held, so the link runs on meanwhile.
    Answer answer = Answer::NOT_ASKED;
    // With no question to ask, the answer stays NOT_ASKED. ToggleBridge receives the answer in
    // every case.
    if (question) answer = ConfirmBridge(question->first, question->second) == IDYES ? Answer::YES : Answer::NO;
    EqView view;
    {
        // The model is locked again for the change. It may have moved on while the question was
        // open, and ToggleBridge works on its state as it is now.
        std::lock_guard lock(m_link.ModelMutex());
        view = ToggleBridge(g_model, pair, answer);
    }
    ApplyEqView(view);
}

void CKestraDlg::OnBridgeButton(UINT id) { ToggleBridgePair(IndexOf(res::BRIDGE_BUTTON_IDS, id)); }

void CKestraDlg::OnSelchangePairBridge(UINT id) { ToggleBridgePair(IndexOf(res::PAIR_COMBO_IDS, id)); }

int CKestraDlg::OnSelchangeQuadBridge()
{
    // CB_GETCURSEL gives CB_ERR when nothing is selected. That value reaches SelectQuadBridge
    // unchanged.
    const int selection = static_cast<int>(SendDlgItemMessage(IDC_QUAD_MODE, CB_GETCURSEL, 0, 0));
    // The lock is held until the return value has been computed.
    std::lock_guard lock(m_link.ModelMutex());
    return SelectQuadBridge(g_model, selection);
}

void CKestraDlg::OnLinkButton(UINT id)
{
    const int channel = IndexOf(res::LINK_BUTTON_IDS, id);
    // Channel 3, for example, becomes bit 0x8.
    if (channel >= 0) ToggleLinkMember(1u << channel);
}

void CKestraDlg::ToggleLinkMember(unsigned channelBit)
{
    std::optional<StripQuestion> question;
    {
        std::lock_guard lock(m_link.ModelMutex());
        question = LinkQuestion(g_model, channelBit);
    }
    Answer answer = Answer::NOT_ASKED;
    if (question) answer = AskStripQuestion(*question) == IDYES ? Answer::YES : Answer::NO;
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        // The namespace qualifier calls the free rule function rather than this member function,
        // which has the same name.
        view = kestra::ToggleLinkMember(g_model, channelBit, answer);
    }
    ApplyEqView(view);
}

void CKestraDlg::CopyLeaderSettings(int group)
{
    // group is checked against CHANNEL_COUNT.
    if (group < 0 || group >= CHANNEL_COUNT) return;
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        view = kestra::CopyLeaderSettings(g_model, group);
    }
    ApplyEqView(view);
}

void CKestraDlg::SetGainEditText(int channel, int id)
{
    std::string text;
    {
        std::lock_guard lock(m_link.ModelMutex());
        // The gain is formatted under the lock, and the dialog text is set after the lock is
        // released.
        FormatChannelGain(text, g_model, channel);
    }
    SetDlgItemText(id, controls::Utf8ToWide(text));
}

void CKestraDlg::SetChannelGain(int channel, int value)
{
    if (channel < 0 || channel >= CHANNEL_COUNT) return;
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        view = kestra::SetChannelGain(g_model, channel, value);
    }
    ApplyEqView(view);
}

}  // namespace kestra
