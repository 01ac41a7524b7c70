// What each owner-drawn button of the Delay Group and Sub Setup dialogs
// shows, and the text colours of the three delay tools' statics: decided
// here from the working state and the item's pressed flag, drawn by the
// window as named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "channels/delay_group_editor.h"
#include "channels/sub_setup_editor.h"

namespace kestra {

struct DialogButtonFace {
    int bitmap = 0;
    int captionString = 0;  // string-table id, or 0
    std::string caption;    // UTF-8, when no string id: a channel name or group caption
    bool leftAligned = false;
    bool operator==(const DialogButtonFace&) const = default;
};

// Nothing for the close button (the dialog frame draws it) and for ids that
// are no button of the dialog.
std::optional<DialogButtonFace> DelayGroupButtonFace(const DelayGroupEditor& e, int controlId, bool pressed);
std::optional<DialogButtonFace> SubSetupButtonFace(const SubSetupEditor& e, int controlId, bool pressed);

// Every caption on these buttons: light grey, "黑体" at ScaleByDpi(12).
constexpr uint32_t DIALOG_CAPTION_COLOUR = 0xCCCCCC;

// Text colours (0x00BBGGRR) of the statics, by dialog and control id.
uint32_t DelayGroupTextColour(int controlId);
uint32_t SubSetupTextColour(int controlId);
// The calculator's distance boxes are light blue on black.
constexpr uint32_t CALC_DISTANCE_COLOUR = 0xEEB700;
uint32_t DelayCalcTextColour(int controlId);

}  // namespace kestra
