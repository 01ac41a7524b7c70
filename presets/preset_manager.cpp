#include "presets/preset_manager.h"

#include <algorithm>

#include "link/all_presets.h"
#include "presets/all_presets_file.h"
#include "link/file_bytes.h"

namespace kestra {

PresetManager::PresetManager(DeviceLink& link, std::function<bool()> linkUp, int silencePolls)
    : m_link(link), m_linkUp(std::move(linkUp)), m_silencePolls(silencePolls)
{
}

int PresetManager::DeviceBlockTotal() const
{
    std::lock_guard lock(m_link.ModelMutex());
    return AllPresetsBlockTotal(m_link.model().firmwareDate);
}

void PresetManager::EnableByFirmware()
{
    int firmwareDate;
    {
        std::lock_guard lock(m_link.ModelMutex());
        firmwareDate = m_link.model().firmwareDate;
    }
    m_view.enabled.fill(true);
    if (firmwareDate <= 190910)
        for (int a : {PRESET_DELETE_ON_DEVICE, PRESET_RESTORE_ALL, PRESET_BACKUP_ALL}) m_view.enabled[a] = false;
}

void PresetManager::Open()
{
    m_savePath.clear();
    m_link.AbandonAllPresets();
    m_state = PresetTransfer::Idle;
    m_seenReadBlock = m_seenWriteBlock = 0;
    m_blockTotal = ALL_PRESETS_MAX_BLOCKS;
    m_view.barVisible = false;
    m_view.barRange = DeviceBlockTotal();
    m_view.barPosition = 0;
    EnableByFirmware();
}

void PresetManager::RunTransfer(PresetTransfer transfer)
{
    m_state = transfer;
    m_quietPolls = 0;
    m_connection = m_link.connection.load();
    for (int a = 0; a < PRESET_ACTION_COUNT; ++a) m_view.enabled[a] = false;
    m_view.enabled[transfer == PresetTransfer::Restore ? PRESET_RESTORE_ALL : PRESET_BACKUP_ALL] = true;
    UpdateProgress(0);
}

TransferEnd PresetManager::BeginRestore(const std::string& utf8Path)
{
    auto bytes = ReadFileBytes(utf8Path, ALL_PRESETS_FILE_MAX_BYTES);
    int firmwareDate;
    {
        std::lock_guard lock(m_link.ModelMutex());
        firmwareDate = m_link.model().firmwareDate;
    }
    const AllPresetsCheck check = bytes ? CheckAllPresetsFile(*bytes, firmwareDate) : AllPresetsCheck{};
    // A refused file leaves a restore that runs alone.
    if (!check.accepted) return TransferEnd::FileRefused;
    m_savePath.clear();
    m_blockTotal = check.blocks;
    // Replaces a restore that runs: only acknowledgements of the new file's
    // blocks move the chain from here on, so one chain goes out.
    m_link.AbandonAllPresets();
    // The checked bytes go out, whatever becomes of the file on disk.
    m_link.HoldAllPresetsFile(utf8Path, std::move(*bytes));
    m_seenReadBlock = m_seenWriteBlock = 0;
    RunTransfer(PresetTransfer::Restore);
    return TransferEnd::None;
}

void PresetManager::BeginBackup(std::string utf8Path)
{
    m_link.AbandonAllPresets();
    m_savePath = std::move(utf8Path);
    m_seenReadBlock = m_seenWriteBlock = 0;
    m_link.allPresetsReadBlock = 0;
    RunTransfer(PresetTransfer::Backup);
}

TransferEnd PresetManager::Poll()
{
    const int read = m_link.allPresetsReadBlock;
    const int write = m_link.allPresetsWriteBlock;
    bool moved = false;
    // The running transfer follows its own counter only. An idle manager
    // shows no bar: an answer that comes in after a transfer ended, or a
    // count left from one, belongs to no transfer the user could follow.
    if (read != m_seenReadBlock) {
        m_seenReadBlock = read;
        if (m_state == PresetTransfer::Backup) {
            moved = true;
            const TransferEnd end = UpdateProgress(read);
            if (end != TransferEnd::None) return end;
        }
    }
    if (write != m_seenWriteBlock) {
        m_seenWriteBlock = write;
        if (m_state == PresetTransfer::Restore) {
            moved = true;
            const TransferEnd end = UpdateProgress(write);
            if (end != TransferEnd::None) return end;
        }
    }
    if (m_state == PresetTransfer::Idle) return TransferEnd::None;
    // Up first, then the number: a link up under the number the transfer
    // started on is still that connection. A new number means the one the
    // blocks travelled on closed in between, whatever the link shows now.
    const bool up = !m_linkUp || m_linkUp();
    if (!up || m_link.connection.load() != m_connection) return StopRunning(StopReason::LinkLost);
    m_quietPolls = moved ? 0 : m_quietPolls + 1;
    if (m_quietPolls >= m_silencePolls) return StopRunning(StopReason::Silent);
    return TransferEnd::None;
}

TransferEnd PresetManager::Stop()
{
    return m_state == PresetTransfer::Idle ? TransferEnd::None : StopRunning(StopReason::Closed);
}

TransferEnd PresetManager::StopRunning(StopReason reason)
{
    // Let go first, so that no block goes out and none is collected while
    // the message is shown.
    m_link.AbandonAllPresets();
    const bool restore = m_state == PresetTransfer::Restore;
    m_lastStop = TransferStop{m_state, reason, restore ? m_link.allPresetsWriteBlock.load() : m_link.allPresetsReadBlock.load(),
                              std::min(DeviceBlockTotal(), m_blockTotal)};
    ReturnToIdle();
    return TransferEnd::Stopped;
}

TransferEnd PresetManager::UpdateProgress(int count)
{
    const int total = std::min(DeviceBlockTotal(), m_blockTotal);
    count = std::min(count, total);
    m_view.barPosition = count;
    if (count < total) {
        m_view.barVisible = true;
        return TransferEnd::None;
    }
    return Complete();
}

TransferEnd PresetManager::Complete()
{
    TransferEnd end = TransferEnd::Done;
    if (m_state == PresetTransfer::Backup) {
        const std::optional<std::string> text = m_link.TakeAllPresetsText();
        if (!text) end = TransferEnd::BackupIncomplete;
        else if (!WriteFileBytes(m_savePath, AllPresetsFileBytes(*text))) end = TransferEnd::BackupUnwritable;
    } else if (m_state == PresetTransfer::Restore) {
        m_link.AbandonAllPresets();
    }
    ReturnToIdle();
    return end;
}

void PresetManager::ReturnToIdle()
{
    m_state = PresetTransfer::Idle;
    m_savePath.clear();
    m_blockTotal = ALL_PRESETS_MAX_BLOCKS;
    m_view.barVisible = false;
    m_link.allPresetsWriteBlock = 0;
    m_link.allPresetsReadBlock = 0;
    m_seenReadBlock = m_seenWriteBlock = 0;
    EnableByFirmware();
}

}  // namespace kestra
