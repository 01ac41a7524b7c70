// The equaliser's band lamps, the bypass-all button, the mode button and the
// band sliders: each click or slide as writes to the model plus the view
// commands the main window carries out.
#pragma once

#include "eq/eq_view.h"
#include "model/model.h"

namespace kestra {

// The channel whose gain decides whether a band toggle bypasses or restores:
// the current channel inside a link group; in a bridged pair CH1 for CH1/CH2,
// CH3 for CH3/CH4 and the second channel of every later pair; else the
// current channel.
int BandToggleDecider(const Model& m, int cur);

// Bypasses band b (backup := gain, gain := 150) on every channel that shares
// the current channel's equaliser when the decider's gain is not 150, else
// brings their backups back. Only band b is touched.
void ToggleBandBypass(Model& m, int band);

// A click on the band's lamp: the toggle, then the gain box, the slider and
// the graph's band selection follow, and the bypass button is redrawn because
// its caption may now name a state that no longer holds.
EqView ClickBandButton(Model& m, int band);

// Button 1234: flattens all sixteen equalisers keeping every gain as backup,
// or, when all are flat already, brings every backup back.
EqView ClickBypassEq(Model& m);

// The frequency and Q boxes are editable in parametric mode only; gains
// always. The graph is told the mode last.
EqView UpdateEqEditMode(int peqMode);

// Button 1235: switches between parametric (1) and graphic (0) editing.
EqView ClickEqMode(int& peqMode);

// A band slider moved to `position` (its raw gain, 0 at the top): stored for
// the current channel and its linked channels, shown in the gain box, which
// takes the focus with its whole text selected.
EqView ApplyBandSlider(Model& m, int band, int position);

}  // namespace kestra
