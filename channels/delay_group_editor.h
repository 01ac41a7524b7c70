// The Delay Group dialog's working state: a copy of the sixteen group masks,
// the group being edited and the channels that other groups hold. Nothing
// reaches the model until OK; every event answers with the controls whose
// look it changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/model.h"

namespace kestra {

using ChannelNames = std::array<std::string, CHANNEL_COUNT>;  // UTF-8

// GetChannelState answers.
constexpr int CHANNEL_FREE = 0;
constexpr int CHANNEL_USED_ELSEWHERE = 1;
constexpr int CHANNEL_IN_CURRENT_GROUP = 2;

class DelayGroupEditor {
public:
    DelayGroupEditor(const ChannelNames& names, uint16_t currentGroup, const uint16_t (&masks)[CHANNEL_COUNT]);

    // Each returns the controls to invalidate, in the order they change.
    std::vector<int> ToggleChannel(int channel);
    std::vector<int> SelectGroup(int group);
    std::vector<int> DeleteGroup(int group);

    // By channel button id: CHANNEL_USED_ELSEWHERE, CHANNEL_IN_CURRENT_GROUP
    // or CHANNEL_FREE (also for an id that is no channel button).
    int GetChannelState(int controlId) const;
    bool IsCurrentGroup(int controlId) const;
    // Two spaces before the first member's name, "、" before each further one;
    // empty for an empty group or an id that is no group button.
    void DrawGroupCaption(int controlId, std::string& text) const;

    // OK: the working masks and the current group become the model's.
    void Commit(Model& m) const;

    uint16_t m_usedElsewhere = 0;
    uint16_t m_current = 0;
    std::array<uint16_t, CHANNEL_COUNT> m_masks{};
    ChannelNames m_channelNames;

private:
    // Every mask but the current group's: a channel that any other mask
    // holds, however the masks came in, stays out of reach here.
    void RecountUsedElsewhere();
};

}  // namespace kestra
