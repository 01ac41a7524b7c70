// What an equaliser or channel-strip operation asks of the main window once it
// has changed the model: the window applies these in order and decides
// nothing itself.
#pragma once

#include <string>
#include <vector>

namespace kestra {

struct EqViewCommand {
    enum Kind : int {
        SET_TEXT,                   // control id, text (UTF-8)
        SET_SLIDER_POS,             // control id of any slider, value (the slider is then invalidated)
        SELECT_ALL_TEXT,            // control id: whole text, caret at the end
        SET_FOCUS,                  // control id
        INVALIDATE,                 // control id, with erase
        ENABLE,                     // control id, value 0 or 1
        SELECT_GRAPH_BAND,          // value: band
        SET_GRAPH_PARAMETRIC_MODE,  // value: 1 parametric, 0 graphic
        REFRESH_EQ_CONTROLS,        // the equaliser and crossover controls of the current channel
        // The channel strip's.
        SET_STRING,                 // control id, value: string-table id, in the interface language
        REFRESH_DELAY_TEXT,         // value: channel whose delay box shows its value anew
        REFRESH_GRAPH,              // value: 1 to redraw; the graph takes every channel's copies
        REDRAW_CHANNEL_BUTTONS,     // the channel-select buttons and the line under the current one
        // The routing grid's.
        REDRAW_AREA,                // control id: the window's area under it, with erase (a transparent label)
    };
    Kind kind;
    int id = 0;
    int value = 0;
    std::string text;

    bool operator==(const EqViewCommand&) const = default;
};

using EqView = std::vector<EqViewCommand>;

}  // namespace kestra
