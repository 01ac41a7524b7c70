// Putting equalisers back to their defaults: every band at 0 dB on its ISO
// centre frequency with Q 4.32, and nothing left to bring back by a band lamp.
// Crossovers, the Q step positions and the graph's copies stay as they are.
#pragma once

#include "eq/eq_view.h"
#include "model/model.h"

namespace kestra {

// Only the current channel, whatever it is linked or bridged with. True when
// one of its gains, frequencies or Q values changed.
bool ResetChannelEq(Model& m);

// All sixteen channels. True only when the current channel changed, since
// only its controls show anything.
bool ResetAllEq(Model& m);

// What OK in the reset dialog does: the reset, the current channel's controls
// redrawn when it changed, and the bypass button, whose caption may now be
// wrong whichever channel changed.
EqView ApplyEqReset(Model& m, bool all);

// The reset dialog's two choice marks by DPI band (0 to 4), in pixels of its
// client area; each is as large as the band's selected-mark bitmap.
struct ResetMarkPlaces {
    int x;
    int ySelected;  // mark 2150: the current channel
    int yAll;       // mark 2157: all channels
};
ResetMarkPlaces ResetDialogMarkPlaces(int dpiBand);
// Cell heights of the dialog's "黑体" fonts by DPI band.
int ResetDialogLabelFontHeight(int dpiBand);
int ResetDialogTitleFontHeight(int dpiBand);

}  // namespace kestra
