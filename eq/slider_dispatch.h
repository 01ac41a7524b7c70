// Every vertical slider of the main window reports to one handler; this table
// tells it which slider moved. The band sliders' ids do not rise with the band
// everywhere (bands 10-12, 20-22 and 26-28), so nothing may compute them.
#pragma once

namespace kestra {

enum class SliderKind { NONE, CHANNEL_LEVEL, MASTER, BAND };

struct SliderTarget {
    SliderKind kind = SliderKind::NONE;
    int index = -1;       // channel or band
    int gainBoxId = 0;    // band sliders: the band's gain box
};

// Channel level sliders first (CH1 to CH16), then the master slider, then
// the band sliders in band order; NONE for any other id.
SliderTarget FindVerticalSlider(int controlId);

}  // namespace kestra
