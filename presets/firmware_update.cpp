#include "presets/firmware_update.h"

#include <utility>
#include <vector>

#include "link/file_bytes.h"

#include "presets/firmware_image.h"
#include "res/resource.h"

namespace kestra {

namespace {

FirmwareImportResult Refused(FirmwareImportOutcome outcome)
{
    const int message = outcome == FirmwareImportOutcome::BadChecksum ? IDS_FW_ERROR_CHECKSUM : IDS_FW_ERROR_FILE;
    return {outcome, static_cast<unsigned>(message), false};
}

// The name with its extension, without the folder.
std::u16string FileName(const std::string& utf8Path)
{
    const size_t slash = utf8Path.find_last_of("/\\");
    return Utf8ToUtf16(slash == std::string::npos ? utf8Path : utf8Path.substr(slash + 1));
}

}  // namespace

std::optional<FirmwareStatusText> FirmwareStatusStep::OnTick(bool updateMode, bool interrupted)
{
    if (updateMode) {
        if (m_shown == FirmwareStatusText::Updating)
            return std::nullopt;
        m_shown = FirmwareStatusText::Updating;
        return m_shown;
    }
    if (m_shown == FirmwareStatusText::Updating && interrupted) {
        m_shown = FirmwareStatusText::Interrupted;
        return m_shown;
    }
    if (m_shown == FirmwareStatusText::Updating) {
        m_shown = FirmwareStatusText::Updated;
        m_tick = 0;
        return m_shown;
    }
    if (m_shown == FirmwareStatusText::Updated && ++m_tick >= UPDATED_TICKS) {
        m_shown = FirmwareStatusText::Empty;
        return m_shown;
    }
    return std::nullopt;
}

FirmwareUpdateState FirmwareUpdate::State() const
{
    const bool updateMode = m_link.fwUpdateMode.load() != 0;
    if (m_phase != Phase::Asking && !updateMode && m_link.fwInterrupted.load() && m_link.HasFirmwareImage())
        return FirmwareUpdateState::Interrupted;
    switch (m_phase) {
    case Phase::Asking: return FirmwareUpdateState::Asking;
    case Phase::Running: return updateMode ? FirmwareUpdateState::Updating : FirmwareUpdateState::Done;
    case Phase::Stalled: return updateMode ? FirmwareUpdateState::Stalled : FirmwareUpdateState::Done;
    case Phase::Idle: break;
    }
    if (updateMode)
        return FirmwareUpdateState::Updating;
    if (m_link.HasFirmwareImage())
        return FirmwareUpdateState::Loaded;
    return m_completed ? FirmwareUpdateState::Done : FirmwareUpdateState::NoImage;
}

FirmwareImportResult FirmwareUpdate::Import(const std::string& path)
{
    if (path.empty())
        return {};
    int deviceType, variant;
    {
        std::lock_guard lock(m_link.ModelMutex());
        deviceType = m_link.model().deviceType;
        variant = m_link.model().deviceVariant;
    }
    if (!FirmwareNameAccepted(FileName(path), deviceType, variant, anyImageName()))
        return Refused(FirmwareImportOutcome::WrongName);
    if (m_link.CheckFirmwareImageSize(0) == FirmwareImport::Busy)
        return Refused(FirmwareImportOutcome::Busy);
    // One byte past the largest image the link can send is enough to refuse
    // the file: a larger one is never read whole.
    std::optional<std::vector<uint8_t>> bytes =
        ReadFileBytes(path, static_cast<size_t>(FirmwareBytesLimit(m_link.FirmwareBlockSize()) + 2));
    if (!bytes)
        return Refused(FirmwareImportOutcome::Unreadable);
    switch (m_link.LoadFirmwareImage(std::move(*bytes), path)) {
    case FirmwareImport::Ok: break;
    case FirmwareImport::Busy: return Refused(FirmwareImportOutcome::Busy);
    case FirmwareImport::TooLarge: return Refused(FirmwareImportOutcome::TooLarge);
    case FirmwareImport::TooShort:
    case FirmwareImport::ChecksumMismatch: m_completed = false; return Refused(FirmwareImportOutcome::BadChecksum);
    }
    m_completed = false;
    // A processor already in its update mode asked for this image: 0x14
    // would restart it out of the boot loader's hands.
    if (m_phase != Phase::Asking)
        m_link.SendCommandByte(0x14);
    return {FirmwareImportOutcome::Accepted, 0, true};
}

bool FirmwareUpdate::OnBootMode()
{
    // A stalled or interrupted update may start over when the processor
    // announces itself again; one whose dialog or question is up ignores it,
    // unless the link under it went: then it starts over once the dialog and
    // its message have closed.
    const bool interrupted = m_link.fwInterrupted.load() && !m_link.fwUpdateMode.load();
    if (m_phase == Phase::Asking || m_phase == Phase::Running || m_reporting) {
        if (interrupted && m_phase != Phase::Asking)
            m_restartPending = true;
        return false;
    }
    if (m_phase == Phase::Idle && m_link.fwUpdateMode.load())
        return false;
    return true;
}

void FirmwareUpdate::BeginAsking() { m_phase = Phase::Asking; }

bool FirmwareUpdate::EndAsking()
{
    m_phase = Phase::Idle;
    return m_link.HasFirmwareImage();
}

bool FirmwareUpdate::Begin(int64_t nowMs)
{
    if (!m_link.BeginFirmwareUpdate())
        return false;
    m_phase = Phase::Running;
    m_connection = m_link.FirmwareConnection();
    m_seenRequests = m_link.fwRequests.load();
    m_lastRequestMs = nowMs;
    return true;
}

bool FirmwareUpdate::Stalled(int64_t nowMs)
{
    // The update's connection closed, perhaps came back since: the update
    // ends as lost now (its count at 1000 closes the dialog) rather than
    // wait for requests that its processor, restarted, will never send.
    if (m_link.connection.load() != m_connection)
        m_link.LinkLost(m_connection);
    const uint32_t requests = m_link.fwRequests.load();
    if (requests != m_seenRequests) {
        m_seenRequests = requests;
        m_lastRequestMs = nowMs;
        return false;
    }
    return m_link.fwUpdateMode.load() != 0 && nowMs - m_lastRequestMs >= m_stallMs;
}

unsigned FirmwareUpdate::DialogEnded(bool stalled)
{
    if (stalled && m_link.fwUpdateMode.load()) {
        m_phase = Phase::Stalled;
        return IDS_FW_STALLED;
    }
    m_phase = Phase::Idle;
    // The count reached 1000 for the loss of the link: no success, and the
    // image waits for the processor.
    if (m_link.progressEnd.load() == ProgressEnd::LinkLost && m_link.HasFirmwareImage()) {
        m_reporting = true;
        return IDS_FW_LINK_LOST;
    }
    m_completed = !m_link.HasFirmwareImage();
    return 0;
}

bool FirmwareUpdate::Run(const FirmwareUpdateUi& ui, const std::function<int64_t()>& nowMs)
{
    do {
        if (!Begin(nowMs()))
            return false;
        ui.began();
        if (const unsigned message = DialogEnded(ui.runProgress()))
            ui.showMessage(message);
    } while (Reported());
    return true;
}

bool FirmwareUpdate::Reported()
{
    m_reporting = false;
    const bool restart = std::exchange(m_restartPending, false);
    return restart && m_link.HasFirmwareImage() && !m_link.fwUpdateMode.load();
}

}  // namespace kestra
