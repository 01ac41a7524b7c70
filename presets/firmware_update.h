// The firmware update as the main window runs it: the import of an image
// file, the processor's announcement of its update mode, the progress
// dialog's watch for a processor that stopped asking, and the status text of
// timer 11. The window shows the boxes and dialogs; these rules decide what
// they are and talk to the link.
#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <functional>

#include "link/device_link.h"

namespace kestra {

enum class FirmwareUpdateState {
    NoImage,
    Loaded,    // a good import: 0x14 sent, waiting for the update mode
    Asking,    // the update mode came without an image: 156 and the file dialog
    Updating,  // the progress dialog runs (or the link started the update itself)
    Done,      // the processor confirmed the end; the image is freed
    Stalled,   // no request for the time-out: the dialog closed, mode and image stay
    Interrupted,  // the link went during the update: mode off, image kept for the processor's return
};

// What an import leaves for the window: the message to show (0 for none) and
// whether the window's writer (timer 10) stops.
enum class FirmwareImportOutcome { Cancelled, Accepted, WrongName, Busy, TooLarge, Unreadable, BadChecksum };
struct FirmwareImportResult {
    FirmwareImportOutcome outcome = FirmwareImportOutcome::Cancelled;
    unsigned message = 0;
    bool stopWriter = false;
};

// What timer 11 writes into the firmware status text; nullopt: leave it.
enum class FirmwareStatusText { Empty, Updating, Updated, Interrupted };

class FirmwareStatusStep {
public:
    // interrupted: the update mode ended with the loss of the link. That
    // text stays until the next update: the processor still runs its old
    // firmware, or none.
    std::optional<FirmwareStatusText> OnTick(bool updateMode, bool interrupted = false);
    // The window shows "Updating" itself when it starts an update: a transfer
    // that ends between two ticks would otherwise never be reported.
    FirmwareStatusText UpdateBegan() { return m_shown = FirmwareStatusText::Updating; }
    // Timer 11 empties the text on this tick after "Updated".
    static constexpr int UPDATED_TICKS = 14;

private:
    FirmwareStatusText m_shown = FirmwareStatusText::Empty;
    int m_tick = 0;  // ticks since "Updated"
};

constexpr int FIRMWARE_STALL_MS = 60000;

// What the window does for an update: the status text at its start, the
// progress dialog run modally (true when it gave up on a stalled processor)
// and a message box.
struct FirmwareUpdateUi {
    std::function<void()> began;
    std::function<bool()> runProgress;
    std::function<void(unsigned)> showMessage;
};

class FirmwareUpdate {
public:
    explicit FirmwareUpdate(DeviceLink& link, int stallMs = FIRMWARE_STALL_MS) : m_link(link), m_stallMs(stallMs) {}

    FirmwareUpdateState State() const;

    // The import of a chosen file by its UTF-8 path (empty: the dialog was
    // cancelled). A
    // refusal leaves the image held before as it was, except a bad sum or an
    // empty file, which leave none. A good import sends 0x14 unless the
    // processor announced its update mode already (the import that answers
    // message 156).
    FirmwareImportResult Import(const std::string& utf8Path);

    // WM_DEVICE_BOOTMODE: false when the announcement is to be ignored (an
    // update or its question is already under way).
    bool OnBootMode();
    // Message 156 and its file dialog are up from BeginAsking to EndAsking;
    // any of the six names is accepted meanwhile. EndAsking: whether an image
    // is held now.
    void BeginAsking();
    bool EndAsking();
    // The update mode, FC and the progress at 0; false without an image.
    bool Begin(int64_t nowMs);
    // Polled by the progress dialog: true once no request came for the
    // time-out, which ends the dialog. A new connection since Begin ends the
    // update as lost.
    bool Stalled(int64_t nowMs);
    // The progress dialog ended: by the end of the update, by a stall or by
    // the loss of the link. Returns the message to show (0 for none); until
    // Reported the window shows it, and an announcement meanwhile waits for
    // a lost link's message (the stall's message lets it through).
    unsigned DialogEnded(bool stalled);
    // The message is closed: true when the processor announced its update
    // mode again meanwhile (or while the dialog was closing), and the update
    // is to start over with the image held.
    bool Reported();
    // The update with the image held: Begin, the progress dialog and how it
    // ended; again when the processor came back in update mode before its
    // message was closed. False when no update could begin.
    bool Run(const FirmwareUpdateUi& ui, const std::function<int64_t()>& nowMs);
    // Ends any question state, e.g. when the program ends.
    void Reset() { m_phase = Phase::Idle; m_reporting = false; m_restartPending = false; }

    bool anyImageName() const { return m_phase == Phase::Asking; }
    int StallMs() const { return m_stallMs; }

private:
    enum class Phase { Idle, Asking, Running, Stalled };
    DeviceLink& m_link;
    int m_stallMs;
    Phase m_phase = Phase::Idle;
    bool m_completed = false;  // the last update ended and no image came since
    bool m_reporting = false;  // DialogEnded's message is up
    bool m_restartPending = false;  // an announcement came while the dialog or its message was up
    uint64_t m_connection = 0;  // the connection the update began on
    uint32_t m_seenRequests = 0;
    int64_t m_lastRequestMs = 0;
};

}  // namespace kestra
