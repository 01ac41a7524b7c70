// The Sub Setup dialog's working state: the set of at most four channels
// whose levels move together, and its count. A set of more than four handed
// in (from the processor or a file) is shown but locked.
#pragma once

#include <cstdint>
#include <vector>

#include "channels/delay_group_editor.h"

namespace kestra {

constexpr int SUB_SETUP_MAX_CHANNELS = 4;

class SubSetupEditor {
public:
    SubSetupEditor(const ChannelNames& names, uint16_t mask);

    // The controls to invalidate: the clicked button when the set changed.
    std::vector<int> ToggleChannel(int channel);
    bool Holds(int channel) const { return channel >= 0 && channel < CHANNEL_COUNT && (m_mask >> channel & 1); }

    uint8_t m_count = 0;
    uint16_t m_mask = 0;
    ChannelNames m_channelNames;
};

}  // namespace kestra
