/*
 * Each box rule writes the current channel's value in the model, copies it to linked channels with
 * the matching Propagate call, and appends BoxCommands for its box to carry out. Step serves arrow
 * keys and the wheel. Enter commits typed text through the same KillFocus functions the main
 * window calls when a box loses the focus. Move passes the focus to the box's neighbour in the
 * grid for that key.
 */
#include "eq/band_boxes.h"

#include <cstdio>

#include "eq/eq_values.h"
#include "eq/propagate.h"
#include "model/keys.h"
#include "model/values.h"
#include "view/focus_neighbours.h"

namespace kestra {

namespace {

std::string GainText(const Model& m, int band)
{
    std::string text;
    FormatBandGain(text, m, band);
    return text;
}

// One hertz up or down within 20 .. 20000; false at a bound.
bool StepFrequency(int& hz, int key)
{
    // Only VKEY_UP and VKEY_DOWN move, and only inside the bounds. For example, 20000 with Up
    // returns false, so the caller sends no text and propagates nothing.
    if (key == VKEY_UP && hz < MAX_FREQUENCY) {
        ++hz;
        return true;
    }
    if (key == VKEY_DOWN && hz > MIN_FREQUENCY) {
        --hz;
        return true;
    }
    return false;
}

void MoveInGrid(BoxRow row, int band, int key, std::vector<BoxCommand>& out)
{
    // No neighbour for this key gives no command, and the focus stays.
    if (auto next = EqualiserNeighbour(BoxRef{row, band}, key)) out.push_back(FocusBoxCommand(*next));
}

}  // namespace

std::string FormatQ(double q)
{
    char buf[32];
    // Two decimals, rounded. For example, 1.4142 shows as "1.41" and 0.7 as "0.70".
    std::snprintf(buf, sizeof buf, "%.2lf", q);
    return buf;
}

// ---- Band frequency --------------------------------------------------------

void BandFreqBoxRules::Step(int key, bool, std::vector<BoxCommand>& out)
{
    // A reference into the model, so the step writes the current channel's band directly. The text
    // is queued before the linked channels are updated.
    int& hz = m_model.eqFreq[m_model.currentChannel][m_band];
    if (!StepFrequency(hz, key)) return;
    out.push_back(SetTextCommand(std::to_string(hz)));
    PropagateBandFreq(m_model, m_band);
}

void BandFreqBoxRules::Enter(const std::string& text, std::vector<BoxCommand>& out)
{
    // A taken text stays as typed (leading zeros too) until the box is rewritten.
    const std::vector<BoxCommand> commit = BandFreqKillFocus(m_model, m_band, text);
    // BandFreqKillFocus adds a text command only when ApplyFrequencyText returned 0. Otherwise
    // nothing is queued and the box keeps what was typed.
    out.insert(out.end(), commit.begin(), commit.end());
}

// Enter's release sends only SelectAllCommand(false).
void BandFreqBoxRules::EnterUp(std::vector<BoxCommand>& out) { out.push_back(SelectAllCommand(false)); }

void BandFreqBoxRules::Move(int key, std::vector<BoxCommand>& out) { MoveInGrid(BoxRow::BandFreq, m_band, key, out); }

// ---- Band gain -------------------------------------------------------------

void BandGainBoxRules::Step(int key, bool, std::vector<BoxCommand>& out)
{
    // A smaller raw value is more gain: Up lowers it.
    int& raw = m_model.eqGain[m_model.currentChannel][m_band];
    // Raw 0 is the top of the range. For example, Up turns 10 into 9. Up at 0 or Down at
    // MAX_BAND_GAIN_RAW returns with nothing sent.
    if (key == VKEY_UP && raw > 0)
        --raw;
    else if (key == VKEY_DOWN && raw < MAX_BAND_GAIN_RAW)
        ++raw;
    else
        return;
    // The slider is sent the raw value itself, as slider positions are raw gains.
    PropagateBandGain(m_model, m_band);
    out.push_back(SetTextCommand(GainText(m_model, m_band)));
    out.push_back(SliderCommand(raw));
}

void BandGainBoxRules::Enter(const std::string& text, std::vector<BoxCommand>& out)
{
    const std::vector<BoxCommand> commit = BandGainKillFocus(m_model, m_band, text);
    out.insert(out.end(), commit.begin(), commit.end());
    out.push_back(SelectAllCommand(false));
}

void BandGainBoxRules::Move(int key, std::vector<BoxCommand>& out) { MoveInGrid(BoxRow::BandGain, m_band, key, out); }

// ---- Band Q ----------------------------------------------------------------

void BandQBoxRules::Step(int key, bool byWheel, std::vector<BoxCommand>& out)
{
    // The wheel steps by WHEEL_NOTCH, signed by the key. A key step counts only when
    // StepBandQByKey returns 1.
    const bool moved = byWheel ? StepBandQByWheel(m_model, key == VKEY_UP ? WHEEL_NOTCH : -WHEEL_NOTCH, m_band)
                               : StepBandQByKey(m_model, key, m_band) == 1;
    if (!moved) return;
    // Formatted from the current channel before propagation.
    const std::string text = FormatQ(m_model.eqQ[m_model.currentChannel][m_band]);
    PropagateBandQ(m_model, m_band);
    out.push_back(SetTextCommand(text));
}

void BandQBoxRules::Enter(const std::string& text, std::vector<BoxCommand>& out)
{
    // The stored Q goes to the linked channels whether or not the text was taken.
    ApplyQText(m_model, m_band, text);
    // ApplyQText's result is not checked. The box is always rewritten with the stored Q, so a
    // rejected text shows the previous Q again.
    const std::string shown = FormatQ(m_model.eqQ[m_model.currentChannel][m_band]);
    PropagateBandQ(m_model, m_band);
    out.push_back(SetTextCommand(shown));
    out.push_back(SelectAllCommand(false));
}

void BandQBoxRules::Move(int key, std::vector<BoxCommand>& out) { MoveInGrid(BoxRow::BandQ, m_band, key, out); }

// ---- Crossover frequencies -------------------------------------------------

int& CrossoverBoxRules::Value()
{
    const int cur = m_model.currentChannel;
    // Any kind other than FREQ_KIND_HIGH_PASS selects the low-pass frequency.
    return m_kind == FREQ_KIND_HIGH_PASS ? m_model.hpfFreq[cur] : m_model.lpfFreq[cur];
}

void CrossoverBoxRules::Step(int key, bool, std::vector<BoxCommand>& out)
{
    int& hz = Value();
    if (!StepFrequency(hz, key)) return;
    out.push_back(SetTextCommand(std::to_string(hz)));
    // The kind chooses which crossover's linked copies are updated.
    if (m_kind == FREQ_KIND_HIGH_PASS)
        PropagateHighPassFreq(m_model);
    else
        PropagateLowPassFreq(m_model);
}

void CrossoverBoxRules::Enter(const std::string& text, std::vector<BoxCommand>& out)
{
    const std::vector<BoxCommand> commit = CrossoverKillFocus(m_model, m_kind, text);
    // An empty commit, the text taken as typed, also sends no select-all command.
    if (commit.empty()) return;
    out.insert(out.end(), commit.begin(), commit.end());
    out.push_back(SelectAllCommand(false));
}

void CrossoverBoxRules::EnterUp(std::vector<BoxCommand>& out) { out.push_back(SelectAllCommand(false)); }

void CrossoverBoxRules::Move(int key, std::vector<BoxCommand>& out)
{
    const BoxRow row = m_kind == FREQ_KIND_HIGH_PASS ? BoxRow::HighPassFreq : BoxRow::LowPassFreq;
    if (auto next = CrossoverNeighbour(BoxRef{row, 0}, key)) out.push_back(FocusBoxCommand(*next));
}

// ---- Commits on the loss of the focus -----------------------------------------

std::vector<BoxCommand> BandFreqKillFocus(Model& m, int band, const std::string& text)
{
    std::vector<BoxCommand> out;
    // Band boxes pass FREQ_KIND_BAND with their band. On a result of 0 the stored frequency is
    // written back into the box.
    if (ApplyFrequencyText(m, text, band, FREQ_KIND_BAND) == 0)
        out.push_back(SetTextCommand(std::to_string(m.eqFreq[m.currentChannel][band])));
    return out;
}

std::vector<BoxCommand> BandGainKillFocus(Model& m, int band, const std::string& text)
{
    std::vector<BoxCommand> out;
    // Only a result of 1 moves the slider and updates linked channels. The box is rewritten with
    // the formatted stored gain either way.
    if (ApplyGainText(m, band, text) == 1) {
        out.push_back(SliderCommand(m.eqGain[m.currentChannel][band]));
        PropagateBandGain(m, band);
    }
    out.push_back(SetTextCommand(GainText(m, band)));
    return out;
}

std::vector<BoxCommand> BandQKillFocus(Model& m, int band, const std::string& text)
{
    // Linked channels are updated only when ApplyQText succeeds. Enter, by contrast, propagates
    // unconditionally.
    if (ApplyQText(m, band, text)) PropagateBandQ(m, band);
    return {SetTextCommand(FormatQ(m.eqQ[m.currentChannel][band]))};
}

std::vector<BoxCommand> CrossoverKillFocus(Model& m, int kind, const std::string& text)
{
    std::vector<BoxCommand> out;
    // Like the band commit, but with index 0 and the value picked by kind.
    if (ApplyFrequencyText(m, text, 0, kind) == 0)
        out.push_back(SetTextCommand(std::to_string(kind == FREQ_KIND_HIGH_PASS ? m.hpfFreq[m.currentChannel]
                                                                                 : m.lpfFreq[m.currentChannel])));
    return out;
}

}  // namespace kestra
