// The Preset Manager's rules: which action buttons it offers, and the
// whole-device backup and restore as a small state machine (idle, backup,
// restore) that the dialog's 50 ms timer drives from the link's two block
// counters. The dialog only shows what View() says and the message an end
// of a transfer asks for.
#pragma once

#include <array>
#include <functional>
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
    BackupIncomplete,  // blocks were missing or out of range: nothing was written
    BackupUnwritable,  // the backup file could not be written
    Stopped,           // ended before its last block: LastStop() says which, why and how far
};

// Why a running transfer was ended before its last block.
enum class StopReason {
    LinkLost,  // the USB device went away or the TCP connection closed, even if another came since
    Silent,    // the processor sent nothing for the silence limit's polls
    Closed,    // the user closed the Preset Manager and agreed to stop it
};

struct TransferStop {
    PresetTransfer transfer = PresetTransfer::Idle;
    StopReason reason = StopReason::LinkLost;
    int done = 0;   // blocks the processor acknowledged (restore) or sent (backup)
    int total = 0;  // blocks the transfer was to move
};

// A processor answers each block within tens of milliseconds and starts a
// backup well within a second; five seconds (100 polls of 50 ms) without a
// block means it has stopped. Polls are never closer than their period, so
// this is at least five seconds however busy the machine is.
constexpr int TRANSFER_SILENCE_POLLS = 100;

struct PresetManagerView {
    bool barVisible = false;
    int barRange = 706;  // 1 .. the device block total
    int barPosition = 0;
    // By PresetManagerAction.
    std::array<bool, PRESET_ACTION_COUNT> enabled{};
};

class PresetManager {
public:
    // linkUp: whether the USB device is open or the TCP link usable; a
    // transfer ends at the first poll that finds it down, or that finds
    // another connection than the one it started on. Without it (a link with
    // no transport) only a new connection or silence ends a transfer early.
    // silencePolls: polls without a block that end a transfer as silent.
    explicit PresetManager(DeviceLink& link, std::function<bool()> linkUp = {},
                           int silencePolls = TRANSFER_SILENCE_POLLS);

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

    // Every 50 ms. Ends a running transfer when its connection is gone or
    // the processor has been silent too long.
    TransferEnd Poll();
    // The user closes the Preset Manager: a running transfer ends (Stopped,
    // reason Closed); None when nothing ran.
    TransferEnd Stop();
    // The last transfer that ended early, for its message.
    const TransferStop& LastStop() const { return m_lastStop; }

    PresetTransfer State() const { return m_state; }
    const PresetManagerView& View() const { return m_view; }
    int DeviceBlockTotal() const;

private:
    TransferEnd UpdateProgress(int count);
    TransferEnd Complete();
    void ReturnToIdle();
    void EnableByFirmware();
    void RunTransfer(PresetTransfer transfer);
    TransferEnd StopRunning(StopReason reason);

    DeviceLink& m_link;
    std::function<bool()> m_linkUp;
    int m_silencePolls;
    int m_quietPolls = 0;
    uint64_t m_connection = 0;  // the link's connection the running transfer started on
    TransferStop m_lastStop;
    PresetTransfer m_state = PresetTransfer::Idle;
    std::string m_savePath;  // UTF-8
    int m_seenReadBlock = 0;
    int m_seenWriteBlock = 0;
    int m_blockTotal = ALL_PRESETS_MAX_BLOCKS;
    PresetManagerView m_view;
};

}  // namespace kestra
