// String-table ids that come in channel or input order.
// Plain constants only: portable code includes this.
#pragma once

#include <array>

#include "res/resource.h"

namespace kestra::res {

// "CH1".."CH16" in every language: default channel names and the captions of
// the overlay-curve buttons.
inline constexpr std::array<int, 16> CHANNEL_NAME_STRING_IDS = {
    IDS_CH1, IDS_CH2, IDS_CH3, IDS_CH4, IDS_CH5, IDS_CH6, IDS_CH7, IDS_CH8,
    IDS_CH9, IDS_CH10, IDS_CH11, IDS_CH12, IDS_CH13, IDS_CH14, IDS_CH15, IDS_CH16};

// Start-up texts of the routing labels by InputChannel; 0 keeps the
// template's text (AUX3 and AUX4 are never shown in the main window).
inline constexpr std::array<int, 20> ROUTING_LABEL_STRING_IDS = {
    IDS_IN_HI1, IDS_IN_HI2, IDS_IN_HI3, IDS_IN_HI4, IDS_IN_HI5, IDS_IN_HI6,
    IDS_IN_AUX1, IDS_IN_AUX2, IDS_IN_OPT_L, IDS_IN_OPT_R, IDS_IN_BT_L, IDS_IN_BT_R,
    IDS_IN_HI7, IDS_IN_HI8, 0, 0, IDS_IN_HI9, IDS_IN_HI10, IDS_IN_HI11, IDS_IN_HI12};

}  // namespace kestra::res
