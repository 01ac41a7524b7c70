/*
 * Puts equaliser bands back to their defaults, builds the window commands for the reset dialog's
 * OK, and holds that dialog's layout and font sizes by DPI band. ResetBand does one band of one
 * channel and reports whether anything audible changed; ResetChannelEq and ResetAllEq loop it over
 * the current channel or over every channel, and ApplyEqReset turns their answer into commands.
 * Channel and DPI band are clamped before they index any table.
 */
#include "eq/eq_reset.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "res/resource.h"

namespace kestra {

namespace {

// True when a value the user hears changed; the backup does not count.
bool ResetBand(Model& m, int c, int b)
{
    bool changed = false;
    // The backup is overwritten every time, even when it already holds the default, but it never
    // sets `changed`, because it only matters to a later band-lamp restore.
    m.eqGainBackup[c][b] = DEFAULT_BAND_GAIN;
    if (m.eqGain[c][b] != DEFAULT_BAND_GAIN) {
        m.eqGain[c][b] = DEFAULT_BAND_GAIN;
        changed = true;
    }
    if (m.eqFreq[c][b] != ISO_BAND_FREQS[static_cast<size_t>(b)]) {
        m.eqFreq[c][b] = ISO_BAND_FREQS[static_cast<size_t>(b)];
        changed = true;
    }
    if (m.eqQ[c][b] != DEFAULT_BAND_Q) {
        m.eqQ[c][b] = DEFAULT_BAND_Q;
        changed = true;
    }
    return changed;
}

// An out-of-range current channel still indexes the arrays: -1 reads channel 0 and 20 reads
// CHANNEL_COUNT - 1.
int CurrentChannel(const Model& m) { return std::clamp(m.currentChannel, 0, CHANNEL_COUNT - 1); }

}  // namespace

bool ResetChannelEq(Model& m)
{
    const int cur = CurrentChannel(m);
    bool changed = false;
    for (int b = 0; b < BAND_COUNT; ++b)
        changed |= ResetBand(m, cur, b);
    return changed;
}

bool ResetAllEq(Model& m)
{
    const int cur = CurrentChannel(m);
    bool changed = false;
    for (int b = 0; b < BAND_COUNT; ++b)
        for (int c = 0; c < CHANNEL_COUNT; ++c)
            if (ResetBand(m, c, b) && c == cur) changed = true;
    return changed;
}

EqView ApplyEqReset(Model& m, bool all)
{
    EqView view;
    // The bypass button is invalidated even when nothing changed, because ResetAllEq answers false
    // for changes to other channels.
    if (all ? ResetAllEq(m) : ResetChannelEq(m)) view.push_back({EqViewCommand::REFRESH_EQ_CONTROLS, 0, 0, {}});
    view.push_back({EqViewCommand::INVALIDATE, IDC_BYPASS_EQ, 0, {}});
    return view;
}

namespace {
// Any band outside 0 to 4 is pulled to the nearest end, so 7 reads row 4 and -2 reads row 0.
size_t Band(int dpiBand) { return static_cast<size_t>(std::clamp(dpiBand, 0, 4)); }
}  // namespace

ResetMarkPlaces ResetDialogMarkPlaces(int dpiBand)
{
    static constexpr std::array<ResetMarkPlaces, 5> PLACES = {{
        {68, 92, 141}, {79, 113, 173}, {101, 134, 205}, {113, 161, 247}, {135, 175, 269},
    }};
    return PLACES[Band(dpiBand)];
}

// Each DPI band adds 2: band 2 gives a label height of 16 and a title height of 18.
int ResetDialogLabelFontHeight(int dpiBand) { return 12 + 2 * static_cast<int>(Band(dpiBand)); }
int ResetDialogTitleFontHeight(int dpiBand) { return 14 + 2 * static_cast<int>(Band(dpiBand)); }

}  // namespace kestra
