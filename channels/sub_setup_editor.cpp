/*
 * Keeps the Sub Setup channel set as a bit mask with a cached member count, toggling one channel
 * at a time up to SUB_SETUP_MAX_CHANNELS.
 */
#include "channels/sub_setup_editor.h"

#include <bit>

#include "channels/delay_dialog_ids.h"

namespace kestra {

SubSetupEditor::SubSetupEditor(const ChannelNames& names, uint16_t mask)
    : m_count(static_cast<uint8_t>(std::popcount(mask))), m_mask(mask), m_channelNames(names)
{
}

std::vector<int> SubSetupEditor::ToggleChannel(int channel)
{
    // A count above four, possible only from a handed-in mask, locks the set: every click is
    // refused.
    if (channel < 0 || channel >= CHANNEL_COUNT || m_count > SUB_SETUP_MAX_CHANNELS) return {};
    if (Holds(channel)) {
        m_mask = static_cast<uint16_t>(m_mask & ~(1u << channel));
        --m_count;
    } else if (m_count == SUB_SETUP_MAX_CHANNELS) {
        return {};
    } else {
        m_mask = static_cast<uint16_t>(m_mask | 1u << channel);
        ++m_count;
    }
    return {res::SUB_CHANNEL_BUTTON_IDS[static_cast<size_t>(channel)]};
}

}  // namespace kestra
