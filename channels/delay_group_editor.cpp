/*
 * Edits a working copy of the sixteen delay-group masks for the Delay Group dialog. It tracks
 * which group is current and the union of the other groups' masks, and that union blocks channels
 * from joining the current group. Each event method mutates the copy and returns the control ids
 * whose look changed, for the dialog to repaint. Commit later writes the masks and the current
 * group back to the model. An out-of-range current group in the constructor falls back to group 0.
 */
#include "channels/delay_group_editor.h"

#include "channels/delay_dialog_ids.h"

namespace kestra {

namespace {

bool InRange(int index) { return index >= 0 && index < CHANNEL_COUNT; }
size_t At(int index) { return static_cast<size_t>(index); }

}  // namespace

DelayGroupEditor::DelayGroupEditor(const ChannelNames& names, uint16_t currentGroup,
                                   const uint16_t (&masks)[CHANNEL_COUNT])
    : m_current(currentGroup < CHANNEL_COUNT ? currentGroup : 0), m_channelNames(names)
{
    for (int g = 0; g < CHANNEL_COUNT; ++g) m_masks[At(g)] = masks[g];
    // The union must be recomputed whenever m_current or a mask of another group changes, or the
    // blocking goes stale.
    RecountUsedElsewhere();
}

void DelayGroupEditor::RecountUsedElsewhere()
{
    uint16_t used = 0;
    for (int g = 0; g < CHANNEL_COUNT; ++g)
        if (g != m_current) used = static_cast<uint16_t>(used | m_masks[At(g)]);
    m_usedElsewhere = used;
}

std::vector<int> DelayGroupEditor::ToggleChannel(int channel)
{
    // A channel that another group holds is refused; the return is then empty.
    if (!InRange(channel) || (m_usedElsewhere >> channel & 1)) return {};
    m_masks[m_current] = static_cast<uint16_t>(m_masks[m_current] ^ (1u << channel));
    // Only the current group button is returned, since its caption lists the members.
    return {res::DG_GROUP_BUTTON_IDS[m_current]};
}

std::vector<int> DelayGroupEditor::SelectGroup(int group)
{
    // Re-selecting the current group changes nothing.
    if (!InRange(group) || group == m_current) return {};
    const uint16_t before = m_masks[m_current];
    const uint16_t after = m_masks[At(group)];
    std::vector<int> out{res::DG_GROUP_BUTTON_IDS[m_current], res::DG_GROUP_BUTTON_IDS[At(group)]};
    m_current = static_cast<uint16_t>(group);
    // The recount must follow the change of m_current, so that the old group's channels become
    // blocked and the new group's channels free.
    RecountUsedElsewhere();
    // The channel buttons of both the old and the new members are repainted, because their state
    // flips between used-elsewhere and in-current-group.
    for (uint16_t mask : {before, after})
        for (int c = 0; c < CHANNEL_COUNT; ++c)
            if (mask >> c & 1) out.push_back(res::DG_CHANNEL_BUTTON_IDS[At(c)]);
    return out;
}

std::vector<int> DelayGroupEditor::DeleteGroup(int group)
{
    if (!InRange(group)) return {};
    std::vector<int> out;
    const uint16_t members = m_masks[At(group)];
    // Deleting another group also makes that group current, so the old current group button is
    // repainted first. For example, with current 2, deleting a non-empty group 5 returns group 2's
    // button, all 16 channel buttons, then group 5's button.
    const bool other = group != m_current;
    if (other) {
        out.push_back(res::DG_GROUP_BUTTON_IDS[m_current]);
        m_current = static_cast<uint16_t>(group);
    }
    // Deleting the current group while it is empty repaints only its own button.
    if (members != 0 || other) {
        m_masks[At(group)] = 0;
        out.insert(out.end(), res::DG_CHANNEL_BUTTON_IDS.begin(), res::DG_CHANNEL_BUTTON_IDS.end());
    }
    RecountUsedElsewhere();
    out.push_back(res::DG_GROUP_BUTTON_IDS[m_current]);
    return out;
}

int DelayGroupEditor::GetChannelState(int controlId) const
{
    const int c = res::IndexIn(res::DG_CHANNEL_BUTTON_IDS, controlId);
    if (c < 0) return CHANNEL_FREE;
    // Used-elsewhere takes precedence over membership of the current group.
    if (m_usedElsewhere >> c & 1) return CHANNEL_USED_ELSEWHERE;
    if (m_masks[m_current] >> c & 1) return CHANNEL_IN_CURRENT_GROUP;
    return CHANNEL_FREE;
}

bool DelayGroupEditor::IsCurrentGroup(int controlId) const
{
    return res::IndexIn(res::DG_GROUP_BUTTON_IDS, controlId) == m_current;
}

void DelayGroupEditor::DrawGroupCaption(int controlId, std::string& text) const
{
    text.clear();
    const int g = res::IndexIn(res::DG_GROUP_BUTTON_IDS, controlId);
    if (g < 0) return;
    bool first = true;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        if (!(m_masks[At(g)] >> c & 1)) continue;
        // A separator goes before each name after the first.
        text += first ? "  " : "、";
        text += m_channelNames[At(c)];
        first = false;
    }
}

void DelayGroupEditor::Commit(Model& m) const
{
    for (int g = 0; g < CHANNEL_COUNT; ++g) m.delayGroups[g] = m_masks[At(g)];
    m.currentDelayGroup = m_current;
}

}  // namespace kestra
