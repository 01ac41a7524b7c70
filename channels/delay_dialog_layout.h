// Where every control of the three delay tools' dialogs stands, in pixels of
// the client area, for a DPI band and a device type: the client size, each
// control's rectangle and whether it is shown, and the fonts. The dialogs
// apply these places as they are; nothing passes through dialog units.
#pragma once

#include <vector>

#include "view/layout.h"

namespace kestra {

struct DialogPlace {
    int id = 0;
    LayoutRect rect;
    bool visible = true;
    bool operator==(const DialogPlace&) const = default;
};

struct DialogFonts {
    int title = 0;   // the static on the white strip
    int text = 0;    // the other statics (prompts, the unit label)
    int label = 0;   // the calculator's channel labels and distance boxes
    int button = 0;  // captions drawn on the owner-drawn buttons
};

struct DialogLayout {
    LayoutSize client;
    int titleStrip = 0;
    std::vector<DialogPlace> places;
    DialogFonts fonts;

    const DialogPlace* Find(int id) const;
};

// Delay Group: a 16-output device shows every row; a smaller one hides the
// channels and groups it lacks and the dialog loses k x the row pitch in
// height, exactly the hidden group rows, which stand half a pitch apart.
DialogLayout DelayGroupLayout(int band, int deviceType, LayoutSize closeBitmap);
// g_delayGroupRowPitch of a band: 52, 64, 76, 92, 100.
int DelayGroupRowPitch(int band);
// k: 0 for 16 outputs, 2 for 12, 3 for 10, 4 for 8, 5 for 6.
int DelayGroupShrinkRows(int deviceType);

// Sub Setup and the calculator keep their size and hide what the type lacks.
DialogLayout SubSetupLayout(int band, int deviceType, LayoutSize closeBitmap);
DialogLayout DelayCalcLayout(int band, int deviceType, LayoutSize closeBitmap);

}  // namespace kestra
