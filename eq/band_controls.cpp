/*
 * Turns equaliser button clicks and slider moves into model writes plus the EqView commands the
 * main window carries out. The band toggle and bypass-all swap gains with eqGainBackup, so a
 * second click restores what the first stored. The mode functions only build enable commands. The
 * current channel is clamped before it indexes the per-channel arrays.
 */
#include "eq/band_controls.h"

#include <algorithm>
#include <string>

#include "eq/propagate.h"
#include "link/sync_graph.h"
#include "model/values.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/button_faces.h"

namespace kestra {

namespace {

// The clamp keeps an out-of-range currentChannel from indexing past the arrays.
int CurrentChannel(const Model& m) { return std::clamp(m.currentChannel, 0, CHANNEL_COUNT - 1); }

bool InLinkGroup(const Model& m, int channel)
{
    // Each linkGroups entry is a bit mask of channels. For example, mask 0b1010 holds channels 1
    // and 3.
    for (int mask : m.linkGroups)
        if (mask & (1 << channel)) return true;
    return false;
}

std::string GainText(const Model& m, int band)
{
    std::string text;
    FormatBandGain(text, m, band);
    return text;
}

size_t Index(int band) { return static_cast<size_t>(band); }

}  // namespace

int BandToggleDecider(const Model& m, int cur)
{
    if (InLinkGroup(m, cur)) return cur;
    const int pair = cur / 2;
    // Channels are counted from 0. Pairs 0 and 1 pick their first channel (0 and 2), and later
    // pairs their second. For example, cur 4 is pair 2, which gives 5.
    if (m.bridgeMode[pair] == BRIDGE_BASIS_FIRST) return pair < 2 ? 2 * pair : 2 * pair + 1;
    return cur;
}

void ToggleBandBypass(Model& m, int band)
{
    if (band < 0 || band >= BAND_COUNT) return;
    const int cur = CurrentChannel(m);
    // Decided once from the decider, so every target channel goes the same way whatever its own
    // gain.
    const bool bypass = m.eqGain[BandToggleDecider(m, cur)][band] != DEFAULT_BAND_GAIN;
    for (int c : GraphTargetChannels(m, cur)) {
        if (bypass) {
            // The backup is written only when bypassing. Restoring leaves it as it is.
            m.eqGainBackup[c][band] = m.eqGain[c][band];
            m.eqGain[c][band] = DEFAULT_BAND_GAIN;
        } else {
            m.eqGain[c][band] = m.eqGainBackup[c][band];
        }
    }
}

EqView ClickBandButton(Model& m, int band)
{
    if (band < 0 || band >= BAND_COUNT) return {};
    ToggleBandBypass(m, band);
    // After the toggle, the box and slider show the current channel's new gain.
    const int sliderId = res::BAND_SLIDER_IDS[Index(band)];
    return {
        {EqViewCommand::SET_TEXT, res::BAND_GAIN_EDIT_IDS[Index(band)], 0, GainText(m, band)},
        {EqViewCommand::SET_SLIDER_POS, sliderId, m.eqGain[CurrentChannel(m)][band], {}},
        {EqViewCommand::SELECT_GRAPH_BAND, 0, band, {}},
        {EqViewCommand::INVALIDATE, IDC_BYPASS_EQ, 0, {}},
    };
}

EqView ClickBypassEq(Model& m)
{
    // One check over all channels decides the direction for every band of every channel.
    const bool bypass = AnyBandNotFlat(m);
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        for (int b = 0; b < BAND_COUNT; ++b) {
            if (bypass) {
                m.eqGainBackup[c][b] = m.eqGain[c][b];
                m.eqGain[c][b] = DEFAULT_BAND_GAIN;
            } else {
                m.eqGain[c][b] = m.eqGainBackup[c][b];
            }
        }
    }
    return {
        {EqViewCommand::REFRESH_EQ_CONTROLS, 0, 0, {}},
        {EqViewCommand::INVALIDATE, IDC_BYPASS_EQ, 0, {}},
    };
}

EqView UpdateEqEditMode(int peqMode)
{
    // Any nonzero mode counts as parametric.
    const int enable = peqMode != 0 ? 1 : 0;
    EqView view;
    // Two enables per band plus the graph's mode command.
    view.reserve(2 * BAND_COUNT + 1);
    for (size_t b = 0; b < BAND_COUNT; ++b) {
        view.push_back({EqViewCommand::ENABLE, res::BAND_FREQ_EDIT_IDS[b], enable, {}});
        view.push_back({EqViewCommand::ENABLE, res::BAND_Q_EDIT_IDS[b], enable, {}});
    }
    view.push_back({EqViewCommand::SET_GRAPH_PARAMETRIC_MODE, 0, enable, {}});
    return view;
}

EqView ClickEqMode(int& peqMode)
{
    // Any nonzero mode flips to 0.
    peqMode = peqMode == 0 ? 1 : 0;
    EqView view = UpdateEqEditMode(peqMode);
    view.push_back({EqViewCommand::INVALIDATE, IDC_EQ_MODE, 0, {}});
    return view;
}

EqView ApplyBandSlider(Model& m, int band, int position)
{
    if (band < 0 || band >= BAND_COUNT) return {};
    const int cur = CurrentChannel(m);
    // Positions are clamped to 0 through twice the default. With a default of 150, 400 is stored
    // as 300.
    m.eqGain[cur][band] = std::clamp(position, 0, 2 * DEFAULT_BAND_GAIN);
    PropagateBandGain(m, band);
    const int box = res::BAND_GAIN_EDIT_IDS[Index(band)];
    return {
        {EqViewCommand::SET_TEXT, box, 0, GainText(m, band)},
        {EqViewCommand::SELECT_ALL_TEXT, box, 0, {}},
        {EqViewCommand::SET_FOCUS, box, 0, {}},
    };
}

}  // namespace kestra
