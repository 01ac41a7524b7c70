/*
 * Turns the level boxes' key, wheel, Enter and focus events into ordered BoxCommand lists that the
 * box carries out. LevelBoxRules changes the model through StepLevel and then reports to the main
 * window (inputMask 0) or to the parent (a mix cell). MasterBoxRules edits masterVolume itself and
 * keeps the mute button in step. ForwardingBoxRules only forwards keys and commits to its parent.
 */
#include "channels/level_boxes.h"

#include "channels/levels.h"
#include "model/keys.h"
#include "model/values.h"

namespace kestra {

// ---- Channel levels and mix cells ----------------------------------------------

void LevelBoxRules::Step(int key, bool byWheel, std::vector<BoxCommand>& out)
{
    // A step at a limit changes nothing and emits no commands.
    if (StepLevel(m_model, key, m_channel, m_inputMask) == 0) return;
    const BoxCommand report = SendCommand(MSG_LEVEL_STEP, m_channel, m_inputMask, Target());
    // A keyboard step only reports. A wheel step also takes the focus and selects the text, in an
    // order that depends on the channel.
    if (!byWheel) {
        out.push_back(report);
    } else if (m_fixedChannel) {
        // The main window rewrites the text after the selection: the caret ends at the start.
        out.push_back(TakeFocusCommand());
        out.push_back(SelectAllCommand(false));
        out.push_back(report);
    } else {
        out.push_back(report);
        out.push_back(TakeFocusCommand());
        out.push_back(SelectAllCommand(false));
    }
}

void LevelBoxRules::Enter(const std::string&, std::vector<BoxCommand>& out)
{
    // The receiver reads the text itself.
    out.push_back(SendCommand(MSG_LEVEL_COMMIT, m_channel, m_inputMask, Target()));
    out.push_back(SelectAllCommand(false));
}

void LevelBoxRules::Move(int key, std::vector<BoxCommand>& out)
{
    // Left and Right go to the box's usual target with the key. Other moves are forwarded only by
    // mix cells, to their dialog.
    if (key == VKEY_RIGHT || key == VKEY_LEFT)
        out.push_back(SendCommand(MSG_EDIT_FOCUS, key, 0, Target()));
    else if (m_inputMask != 0)
        out.push_back(SendCommand(MSG_EDIT_FOCUS, key, 0, MessageTarget::Parent));
}

void LevelBoxRules::KillFocus(std::vector<BoxCommand>& out)
{
    // A channel level box commits through the main window's own notification.
    if (m_inputMask != 0) out.push_back(SendCommand(MSG_LEVEL_COMMIT, m_channel, m_inputMask, MessageTarget::Parent));
}

// ---- Master volume -------------------------------------------------------------

void MasterBoxRules::Step(int key, bool byWheel, std::vector<BoxCommand>& out)
{
    int& volume = m_model.masterVolume;
    // Down raises the attenuation number toward MASTER_VOLUME_OFF, and Up lowers it toward 0; any
    // other key, or a key at a limit, does nothing.
    if (key == VKEY_DOWN && volume < MASTER_VOLUME_OFF)
        ++volume;
    else if (key == VKEY_UP && volume > 0)
        --volume;
    else
        return;
    std::string text;
    FormatMasterVolume(text, m_model);
    out.push_back(SetTextCommand(text));
    out.push_back(SliderCommand(volume));
    // Wheel steps refresh the mute button at once, because no key release follows them.
    if (byWheel) {
        out.push_back(SelectAllCommand(false));
        UpdateMuteButton(out);
    }
}

void MasterBoxRules::KeyUp(int key, std::vector<BoxCommand>& out)
{
    // Only Up and Down releases reselect the text and sync mute.
    if (key != VKEY_UP && key != VKEY_DOWN) return;
    out.push_back(SelectAllCommand(false));
    UpdateMuteButton(out);
}

void MasterBoxRules::Enter(const std::string& text, std::vector<BoxCommand>& out)
{
    // Taken whole: the box's own "-12dB" is four characters and refused.
    if (const std::optional<int> value = ParseShortLevel(text, false)) {
        // A refused text leaves the model unchanged; the box is still rewritten with the current
        // volume.
        m_model.masterVolume = *value;
        out.push_back(SliderCommand(*value));
    }
    std::string shown;
    FormatMasterVolume(shown, m_model);
    out.push_back(SetTextCommand(shown));
}

void MasterBoxRules::EnterUp(std::vector<BoxCommand>& out)
{
    out.push_back(SelectAllCommand(false));
    UpdateMuteButton(out);
}

void MasterBoxRules::UpdateMuteButton(std::vector<BoxCommand>& out)
{
    const MuteChange change = SyncMasterMute(m_model);
    // A command is emitted only when the mute state actually flipped.
    if (change != MuteChange::None) out.push_back(MuteCaptionCommand(change == MuteChange::Muted));
}

// ---- Setup boxes -----------------------------------------------------------------

void ForwardingBoxRules::Step(int key, bool, std::vector<BoxCommand>& out)
{
    // The key travels as the message's first parameter; the parent owns the value.
    out.push_back(SendCommand(m_seconds ? MSG_SECONDS_STEP : MSG_LEVEL_STEP, key, 0, MessageTarget::Parent));
}

void ForwardingBoxRules::Enter(const std::string&, std::vector<BoxCommand>& out)
{
    out.push_back(SendCommand(m_seconds ? MSG_SECONDS_COMMIT : MSG_LEVEL_COMMIT, 0, 0, MessageTarget::Parent));
}

// Losing the focus commits just as Enter does, and the text is ignored either way.
void ForwardingBoxRules::KillFocus(std::vector<BoxCommand>& out) { Enter(std::string(), out); }

}  // namespace kestra
