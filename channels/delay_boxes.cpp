#include "channels/delay_boxes.h"

#include "model/delay_format.h"
#include "model/keys.h"

namespace kestra {

void DelayBoxRules::Changed(std::vector<BoxCommand>& out)
{
    if (m_mainWindow) out.push_back(SendCommand(MSG_DELAY_CHANGED, 0, 0, MessageTarget::MainWindow));
}

void DelayBoxRules::Step(int key, bool byWheel, std::vector<BoxCommand>& out)
{
    // The previous value is taken also when the step changes nothing.
    if (m_mainWindow) m_holder.m_prevValue = m_holder.m_value;
    if (StepDelay(key, &m_holder.m_value, m_maxDelay) == 0) return;
    std::string text;
    FormatDelay(m_holder.m_value, text, m_unit);
    out.push_back(SetTextCommand(text));
    if (byWheel) {
        out.push_back(TakeFocusCommand());
        out.push_back(SelectAllCommand(false));
    }
    Changed(out);
}

void DelayBoxRules::Enter(const std::string& text, std::vector<BoxCommand>& out)
{
    if (m_mainWindow) m_holder.m_prevValue = m_holder.m_value;
    std::string shown = text;
    if (ParseDelay(&m_holder.m_value, shown, m_unit, m_maxDelay) == 1)
        Changed(out);  // before the box rewrites its own text
    else
        FormatDelay(m_holder.m_value, shown, m_unit);
    out.push_back(SetTextCommand(shown));
    out.push_back(SelectAllCommand(false));
}

void DelayBoxRules::Move(int key, std::vector<BoxCommand>& out)
{
    // The main window knows the row by the device type; the page keys stay.
    if (m_mainWindow && (key == VKEY_RIGHT || key == VKEY_LEFT))
        out.push_back(SendCommand(MSG_EDIT_FOCUS, key, 0, MessageTarget::MainWindow));
}

}  // namespace kestra
