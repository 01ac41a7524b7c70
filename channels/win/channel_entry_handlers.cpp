// The main window's answers to the channel strip's boxes: level steps and
// commits, the master volume left with a text, delay changes and commits,
// and the arrow keys that walk the delay and level rows.
#include <algorithm>
#include <mutex>

#include "app/kestradlg.h"
#include "app/messages.h"
#include "channels/delays.h"
#include "channels/levels.h"
#include "channels/strip.h"
#include "model/delay_format.h"
#include "model/values.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/focus_neighbours.h"

namespace kestra {

// The window message IDs used here must equal the shared MSG_ values, so a message sent under the
// MSG_ name reaches these handlers.
static_assert(WM_EDIT_FOCUS == MSG_EDIT_FOCUS && WM_LEVEL_STEP == MSG_LEVEL_STEP &&
              WM_LEVEL_COMMIT == MSG_LEVEL_COMMIT && WM_DELAY_CHANGED == MSG_DELAY_CHANGED);

namespace {

int ChannelOf(const res::ChannelIds& ids, UINT id)
{
    // A linear search of the row's control IDs; the index found is the channel, and -1 means id is
    // not in the row.
    const auto it = std::find(ids.begin(), ids.end(), static_cast<int>(id));
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

// The channel whose box of this row has the focus, or -1.
int FocusedChannel(const CWnd& window, const res::ChannelIds& ids)
{
    // A null focus is checked first, so when nothing has the focus no box can match.
    const HWND focus = ::GetFocus();
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        if (focus && focus == window.GetDlgItemHandle(ids[static_cast<size_t>(c)])) return c;
    return -1;
}

}  // namespace

CEdit& CKestraDlg::GainEdit(int channel)
{
    CEdit* const fixed[] = {&std::get<0>(m_fixedGainEdits), &std::get<1>(m_fixedGainEdits),
                            &std::get<2>(m_fixedGainEdits), &std::get<3>(m_fixedGainEdits),
                            &std::get<4>(m_fixedGainEdits), &std::get<5>(m_fixedGainEdits)};
    // Channels 0 .. 5 use the six fixed boxes, and higher channels index m_gainEdits from 0;
    // channel 7 is m_gainEdits[1].
    return channel < 6 ? *fixed[channel] : m_gainEdits[channel - 6];
}

void CKestraDlg::ShowLevelViews(const std::vector<LevelView>& views)
{
    // The caption names the bit: it changes with it, in the same step.
    EqView view;
    AppendLevelViews(view, views);
    ApplyEqView(view);
}

void CKestraDlg::OnKillFocusGainEdit(UINT id)
{
    const int channel = ChannelOf(res::GAIN_EDIT_IDS, id);
    // Leaving a level box commits it at once through WM_LEVEL_COMMIT, with the channel in wParam.
    if (channel >= 0) SendMessage(WM_LEVEL_COMMIT, static_cast<WPARAM>(channel));
}

LRESULT CKestraDlg::OnLevelCommit(WPARAM channel, LPARAM)
{
    // wParam is unsigned, so a negative channel also fails this check.
    if (channel >= static_cast<WPARAM>(CHANNEL_COUNT)) return 0;
    const int c = static_cast<int>(channel);
    const std::string typed = controls::WindowTextUtf8(GainEdit(c));
    bool accepted;
    std::string text;
    {
        // The model is shared with the link's thread; the parse and, on refusal, the reformatting
        // happen under one lock, so the restored text matches the stored level.
        std::lock_guard lock(m_link.ModelMutex());
        accepted = ParseLevelText(g_model, typed, c, 0) == 1;
        if (!accepted) FormatChannelGain(text, g_model, c);
    }
    // A stored value is shown through WM_LEVEL_STEP, which rebuilds the partner, channel and Sub
    // Setup views; otherwise the box gets the stored level back, outside the lock.
    if (accepted) SendMessage(WM_LEVEL_STEP, channel);
    else GainEdit(c).SetWindowText(controls::Utf8ToWide(text));
    return 0;
}

LRESULT CKestraDlg::OnLevelStep(WPARAM channel, LPARAM)
{
    if (channel >= static_cast<WPARAM>(CHANNEL_COUNT)) return 0;
    std::vector<LevelView> views;
    {
        std::lock_guard lock(m_link.ModelMutex());
        // The views are built under the lock but applied after it is released, so window updates
        // never hold the model mutex.
        views = LevelStepViews(g_model, static_cast<int>(channel));
    }
    ShowLevelViews(views);
    return 0;
}

LRESULT CKestraDlg::OnEditFocus(WPARAM key, LPARAM)
{
    // The delay row is tried first, then the level row; with the focus in neither, the key is
    // ignored.
    BoxRef from{BoxRow::Delay, FocusedChannel(*this, res::DELAY_EDIT_IDS)};
    if (from.index < 0) from = BoxRef{BoxRow::Level, FocusedChannel(*this, res::GAIN_EDIT_IDS)};
    if (from.index < 0) return 0;
    int type;
    {
        std::lock_guard lock(m_link.ModelMutex());
        type = g_model.deviceType;
    }
    // The next box is chosen from the device type, the current box and the key in wParam; it then
    // receives WM_EDIT_FOCUS.
    if (const auto next = ChannelRowNeighbour(type, from, static_cast<int>(key)))
        if (CWnd* box = FindEntryBox(*next)) box->SendMessage(WM_EDIT_FOCUS);
    return 0;
}

void CKestraDlg::OnKillFocusMasterVolume()
{
    const std::string typed = controls::WindowTextUtf8(m_masterEdit);
    MasterView v;
    {
        std::lock_guard lock(m_link.ModelMutex());
        v = CommitMasterVolumeText(g_model, typed);
    }
    // The slider moves only when the text was stored; otherwise only the box is rewritten.
    if (v.position) {
        m_masterSlider.SetPos(*v.position);
        m_masterSlider.Invalidate();
    }
    if (v.mute != MuteChange::None) {
        SetDlgItemText(IDC_MASTER_MUTE, v.mute == MuteChange::Muted ? L"静音" : L"非静音");
        InvalidateItem(IDC_MASTER_MUTE);
    }
    // The box always gets the returned text, which replaces what was typed.
    m_masterEdit.SetWindowText(controls::Utf8ToWide(v.text));
}

LRESULT CKestraDlg::OnDelayChanged(WPARAM, LPARAM)
{
    const int focused = FocusedChannel(*this, res::DELAY_EDIT_IDS);
    std::vector<int> changed;
    {
        std::lock_guard lock(m_link.ModelMutex());
        // Receives the focused delay channel, or -1 when no delay box has the focus, and returns
        // the channels whose boxes need fresh text.
        changed = DelayChanged(g_model, focused);
    }
    for (int c : changed) m_delayEdits[c].RefreshText();
    return 0;
}

void CKestraDlg::OnKillFocusDelayEdit(UINT id)
{
    const int channel = ChannelOf(res::DELAY_EDIT_IDS, id);
    if (channel < 0) return;
    const std::string typed = controls::WindowTextUtf8(m_delayEdits[channel]);
    DelayCommit r;
    {
        std::lock_guard lock(m_link.ModelMutex());
        r = CommitDelayText(g_model, channel, typed);
    }
    // A partner whose delay moved with the commit is refreshed from the model; the committed box
    // gets the returned text.
    if (r.partner) m_delayEdits[*r.partner].RefreshText();
    m_delayEdits[channel].SetWindowText(controls::Utf8ToWide(r.text));
}

}  // namespace kestra
