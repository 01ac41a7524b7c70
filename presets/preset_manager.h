// The Preset Manager's rules: which action buttons it offers, and the
// whole-device backup and restore as a small state machine (idle, backup,
// restore) that the dialog's 50 ms timer drives from the link's two block
// counters. The dialog only shows what View() says and the message an end
// of a transfer asks for.
#pragma once

#include <array>
#include <span>
#include <string>

#include "link/all_presets.h"
#include "link/device_link.h"

namespace kestra {

enum PresetManagerAction : int {
    PRESET_LOAD_FROM_DEVICE = 0,
    PRESET_SAVE_TO_DEVICE = 1,
    PRESET_LOAD_FROM_PC = 2,
    PRESET_SAVE_TO_PC = 3,
    PRESET_DELETE_ON_DEVICE = 4,
    PRESET_RESTORE_ALL = 5,
    PRESET_BACKUP_ALL = 6,
};
constexpr int PRESET_ACTION_COUNT = 7;

enum class PresetTransfer { Idle, Backup, Restore };

// How a poll or a start ended a transfer, for the dialog to tell the user.
enum class TransferEnd {
    None,              // still running, or nothing happened
    Done,              // silent
    FileRefused,       // a restore file that is no backup of this processor: nothing was sent
    RestoreShort,      // the restore stopped before its last block (the file changed or went away)
    BackupIncomplete,  // blocks were missing or out of range: nothing was written
    BackupUnwritable,  // the backup file could not be written
};

struct PresetManagerView {
    bool barVisible = false;
    int barRange = 706;  // 1 .. the device block total
    int barPosition = 0;
    // By PresetManagerAction.
    std::array<bool, PRESET_ACTION_COUNT> enabled{};
};

class PresetManager {
public:
    explicit PresetManager(DeviceLink& link);

    // The opening: abandons a transfer left from an earlier opening (a
    // restore chain stops at its next block), lays the bar out for the
    // device block total and offers the buttons the firmware can serve.
    void Open();

    // A restore file chosen (paths are UTF-8): checked whole before anything is sent. On
    // acceptance the restore runs and the caller sends block 0; otherwise
    // nothing is sent and FileRefused comes back.
    TransferEnd BeginRestore(const std::string& utf8Path);
    // A backup file chosen: the counters start over; the caller then sends the
    // request.
    void BeginBackup(std::string utf8Path);

    // Every 50 ms. Reads the restore's load path before the counters, so a
    // chain that ended because its last block was acknowledged is never taken
    // for one that stopped short.
    TransferEnd Poll();

    PresetTransfer State() const { return m_state; }
    const PresetManagerView& View() const { return m_view; }
    int DeviceBlockTotal() const;

private:
    TransferEnd UpdateProgress(int count);
    TransferEnd Complete();
    void ReturnToIdle();
    void EnableByFirmware();
    void RunTransfer(PresetTransfer transfer);

    DeviceLink& m_link;
    PresetTransfer m_state = PresetTransfer::Idle;
    std::string m_savePath;  // UTF-8
    int m_seenReadBlock = 0;
    int m_seenWriteBlock = 0;
    int m_blockTotal = ALL_PRESETS_MAX_BLOCKS;
    PresetManagerView m_view;
};

}  // namespace kestra
