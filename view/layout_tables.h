// The main window's placement numbers: pixel places and sizes per DPI band
// (DPI_96, DPI_120, DPI_144, DPI_168, DPI_192) and per device type, matched
// to the skins of each type and band.
//
// The skin generator (tools/skingen) reads this file to draw its panels
// around the same numbers, so keep every table in the shape
// "inline constexpr <type> NAME = {...};" with plain integers, and every
// single number as "inline constexpr int NAME = n;".
//
// Plain constants only: the portable core, the skin generator and the native
// tests read it.
#pragma once

#include <array>

namespace kestra::layout {

constexpr int BANDS = 5;
constexpr int TYPES = 5;

using BandInts = std::array<int, 5>;                          // [DpiBand]
using BandTypeInts = std::array<std::array<int, 5>, 5>;       // [DpiBand][DeviceType]
using BandPoints = std::array<std::array<int, 2>, 5>;         // [DpiBand]{x, y}

// A size written as 0 in a table whose comment says so stands for the
// band's ScaleByDpi of a base value: it follows the exact DPI.

// ---- Window --------------------------------------------------------------------
// Skin sizes {width, height}, [DpiBand]. The four smaller types share one
// set; at DPI_192 they use their DPI_96 skin stretched to the 192-dpi size.
inline constexpr BandPoints SKIN_SIZE = {{{1328, 725}, {1518, 932}, {1898, 1139}, {2277, 1294}, {1328, 725}}};
inline constexpr BandPoints SKIN_SIZE_16CH = {{{1328, 750}, {1518, 966}, {1898, 1178}, {2277, 1338}, {2467, 1553}}};
inline constexpr std::array<int, 2> STRETCHED_WINDOW_SIZE = {2467, 1501};
// Channel count by DeviceType.
inline constexpr std::array<int, 5> CHANNELS = {6, 8, 12, 10, 16};
// Title strip the secondary dialogs paint.
inline constexpr BandInts DIALOG_TITLE_HEIGHT = {32, 41, 50, 56, 66};

// ---- Fonts -----------------------------------------------------------------------
inline constexpr BandInts LABEL_FONT_HEIGHT = {12, 14, 16, 18, 20};
inline constexpr BandInts SMALL_LABEL_FONT_HEIGHT = {10, 12, 14, 14, 18};
// Entry-row font height, negated; 0: ScaleByDpi(10).
inline constexpr BandInts EDIT_FONT_HEIGHT = {10, 11, 0, 0, 0};

// ---- Equaliser grid: band numbers, frequency, Q and gain rows -------------------
inline constexpr BandInts EQ_GRID_X0 = {49, 53, 71, 72, 88};
inline constexpr BandInts EQ_GRID_W = {31, 36, 45, 55, 59};
inline constexpr BandInts EQ_NUMBER_Y = {269, 347, 424, 480, 558};
inline constexpr BandInts EQ_FREQ_Y = {285, 366, 447, 508, 589};
inline constexpr BandInts EQ_Q_Y = {304, 390, 477, 540, 627};
inline constexpr BandInts EQ_GAIN_Y = {323, 414, 506, 572, 665};
// Band sliders, left to right without a gap, each as wide as its track image.
inline constexpr BandPoints BAND_SLIDER_PLACE = {{{48, 340}, {52, 438}, {70, 536}, {71, 610}, {87, 704}}};
inline constexpr BandInts BAND_SLIDER_THUMB_OFFSET = {3, 3, 4, 6, 7};
// Band reset buttons, each as large as its bitmap.
inline constexpr BandInts BAND_RESET_X0 = {59, 66, 86, 91, 109};
inline constexpr BandInts BAND_RESET_PITCH = {33, 38, 47, 57, 61};
inline constexpr BandInts BAND_RESET_Y = {432, 555, 679, 770, 893};
// Equaliser mode, reset and bypass buttons in one column.
inline constexpr BandInts EQ_BUTTON_X = {1096, 1252, 1566, 1880, 2035};
inline constexpr BandInts EQ_MODE_Y = {42, 55, 67, 75, 87};
inline constexpr BandInts EQ_RESET_Y = {76, 98, 120, 135, 157};
inline constexpr BandInts EQ_BYPASS_Y = {110, 142, 173, 195, 227};
inline constexpr BandInts EQ_BUTTON_W = {134, 156, 192, 226, 250};
// 0: ScaleByDpi(24).
inline constexpr BandInts EQ_BUTTON_H = {26, 32, 0, 0, 0};

// ---- Master volume -----------------------------------------------------------------
inline constexpr BandPoints MASTER_SLIDER_PLACE = {{{1257, 81}, {1439, 107}, {1797, 135}, {2155, 160}, {2336, 180}}};
inline constexpr BandInts MASTER_THUMB_OFFSET = {0, -1, -1, -1, -1};
inline constexpr BandPoints MASTER_MUTE_PLACE = {{{1259, 219}, {1435, 282}, {1797, 346}, {2155, 397}, {2336, 459}}};
inline constexpr BandPoints MASTER_EDIT_PLACE = {{{1259, 64}, {1439, 82}, {1797, 101}, {2155, 114}, {2336, 130}}};
inline constexpr BandInts CHANNEL_THUMB_OFFSET = {-1, -5, -7, -8, -8};

// ---- Title bar and the high-level-mix check ---------------------------------------
inline constexpr BandInts HIGH_MIX_X_2052 = {415, 470, 595, 720, 775};
inline constexpr BandInts HIGH_MIX_X_OTHER = {398, 454, 575, 693, 748};
inline constexpr BandInts HIGH_MIX_Y = {11, 15, 19, 20, 24};

// ---- Input source combo {x, y, width, height} and its caption row ----------------
inline constexpr std::array<std::array<int, 4>, 5> SOURCE_COMBO_PLACE = {
    {{293, 5, 96, 24}, {336, 10, 98, 22}, {428, 13, 129, 32}, {512, 16, 157, 26}, {552, 10, 172, 46}}};
inline constexpr BandInts SOURCE_FIELD_HEIGHT = {16, 16, 18, 20, 40};
inline constexpr BandInts SOURCE_FONT_HEIGHT = {12, 14, 16, 18, 20};
inline constexpr BandInts COMBO_FIELD_HEIGHT = {18, 23, 30, 35, 40};
// Static 2011 "IN" {x, y, width}; height ScaleByDpi(16).
inline constexpr std::array<std::array<int, 3>, 5> INPUT_ROW_TITLE_PLACE = {
    {{4, 477, 56}, {4, 614, 54}, {6, 750, 78}, {7, 851, 86}, {7, 990, 101}}};

// ---- Crossover block: high-pass left, low-pass right -------------------------------
inline constexpr BandInts XOVER_LEFT_X = {1108, 1265, 1582, 1899, 2058};
inline constexpr BandInts XOVER_RIGHT_X = {1215, 1388, 1735, 2082, 2257};
inline constexpr BandInts XOVER_W = {90, 106, 132, 156, 167};
inline constexpr BandInts XOVER_COMBO_H = {24, 30, 36, 41, 46};
inline constexpr BandInts XOVER_TYPE_Y = {300, 386, 472, 536, 623};
inline constexpr BandInts XOVER_FREQ_Y = {358, 461, 564, 640, 744};
inline constexpr BandInts XOVER_FREQ_H = {16, 20, 24, 28, 32};
inline constexpr BandInts XOVER_SLOPE_Y = {409, 526, 643, 731, 849};

// ---- Channel strips ---------------------------------------------------------------------
// Channel k of a strip group sits at STRIP_X0 + the group's dx + k * STRIP_PITCH.
inline constexpr BandTypeInts STRIP_X0 = {{
    {137, 91, 55, 70, 84}, {162, 114, 69, 80, 86}, {210, 153, 82, 112, 125},
    {246, 172, 100, 131, 144}, {263, 176, 113, 142, 162}}};
inline constexpr BandTypeInts STRIP_PITCH = {{
    {214, 166, 110, 132, 79}, {244, 188, 125, 151, 91}, {306, 235, 158, 188, 113},
    {365, 282, 189, 226, 136}, {397, 309, 204, 245, 147}}};
// Group y and dx, [DpiBand][DeviceType]; widths [DpiBand].
inline constexpr BandTypeInts LEVEL_SLIDER_Y = {{
    {530, 530, 528, 528, 535}, {678, 678, 679, 679, 687}, {829, 829, 828, 828, 837},
    {944, 944, 942, 942, 951}, {1095, 1095, 1092, 1092, 1105}}};
inline constexpr BandTypeInts LEVEL_SLIDER_DX = {{
    {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}};
inline constexpr BandTypeInts GAIN_EDIT_Y = {{
    {509, 509, 506, 506, 509}, {649, 649, 651, 651, 652}, {793, 793, 791, 791, 793},
    {907, 907, 902, 902, 902}, {1051, 1051, 1051, 1051, 1050}}};
inline constexpr BandTypeInts MUTE_Y = {{
    {634, 634, 633, 633, 644}, {813, 813, 813, 813, 828}, {993, 993, 993, 993, 1009},
    {1130, 1130, 1130, 1130, 1148}, {1313, 1313, 1312, 1312, 1334}}};
inline constexpr BandTypeInts PHASE_DX = {{
    {20, 20, 20, 20, 20}, {23, 23, 23, 23, 23}, {28, 28, 28, 28, 28},
    {34, 34, 32, 32, 32}, {37, 37, 37, 37, 37}}};
inline constexpr BandTypeInts LINK_Y = {{
    {655, 655, 655, 655, 670}, {842, 842, 841, 841, 863}, {1029, 1029, 1030, 1030, 1053},
    {1168, 1168, 1170, 1170, 1197}, {1357, 1357, 1357, 1357, 1389}}};
inline constexpr BandTypeInts DELAY_LABEL_Y = {{
    {677, 677, 678, 678, 697}, {873, 873, 871, 871, 900}, {1067, 1067, 1069, 1069, 1099},
    {1210, 1210, 1214, 1214, 1250}, {1405, 1405, 1405, 1405, 1448}}};
inline constexpr BandTypeInts DELAY_LABEL_DX = {{
    {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {-2, -2, 0, 0, -2}, {-4, -4, -4, -4, -4}, {-6, -6, -6, -6, -6}}};
inline constexpr BandTypeInts DELAY_UNIT_Y = {{
    {676, 676, 677, 677, 696}, {871, 871, 869, 869, 898}, {1065, 1065, 1067, 1067, 1097},
    {1206, 1206, 1210, 1210, 1246}, {1401, 1401, 1402, 1402, 1444}}};
inline constexpr BandTypeInts DELAY_UNIT_DX = {{
    {30, 30, 30, 30, 30}, {32, 32, 32, 32, 32}, {32, 32, 32, 32, 32},
    {43, 43, 41, 41, 41}, {41, 41, 41, 41, 41}}};
inline constexpr BandTypeInts DELAY_EDIT_Y = {{
    {692, 692, 695, 695, 718}, {895, 895, 891, 891, 928}, {1093, 1093, 1095, 1095, 1134},
    {1236, 1236, 1241, 1241, 1288}, {1437, 1437, 1440, 1440, 1491}}};
// Level, link and delay boxes share one width; mute and phase buttons have their own.
inline constexpr BandInts STRIP_BOX_W = {50, 57, 62, 76, 81};
inline constexpr BandInts MUTE_W = {18, 21, 27, 31, 36};
inline constexpr BandInts PHASE_W = {30, 34, 34, 44, 44};

// ---- Channel buttons: x of every channel, [DeviceType][DpiBand][channel] -----------
// Where the places are listed rather than a pitch (and past the device's own
// channels, which are hidden) the strip pitch continues them.
inline constexpr std::array<std::array<std::array<int, 16>, 5>, 5> CHANNEL_BUTTON_X = {{
    {{  // DEVICE_6CH
        {51, 265, 479, 693, 907, 1121, 1335, 1549, 1763, 1977, 2191, 2405, 2619, 2833, 3047, 3261},
        {60, 304, 548, 792, 1036, 1280, 1524, 1768, 2012, 2256, 2500, 2744, 2988, 3232, 3476, 3720},
        {72, 378, 684, 990, 1296, 1602, 1908, 2214, 2520, 2826, 3132, 3438, 3744, 4050, 4356, 4662},
        {94, 459, 824, 1189, 1554, 1919, 2284, 2649, 3014, 3379, 3744, 4109, 4474, 4839, 5204, 5569},
        {95, 492, 890, 1287, 1685, 2082, 2479, 2876, 3273, 3670, 4067, 4464, 4861, 5258, 5655, 6052},
    }},
    {{  // DEVICE_8CH
        {5, 171, 337, 503, 669, 835, 1001, 1167, 1333, 1499, 1665, 1831, 1997, 2163, 2329, 2495},
        {12, 200, 388, 576, 764, 952, 1140, 1328, 1516, 1704, 1892, 2080, 2268, 2456, 2644, 2832},
        {15, 250, 485, 720, 955, 1190, 1425, 1660, 1895, 2130, 2365, 2600, 2835, 3070, 3305, 3540},
        {20, 302, 584, 866, 1148, 1430, 1712, 1994, 2276, 2558, 2840, 3122, 3404, 3686, 3968, 4250},
        {9, 317, 626, 934, 1243, 1551, 1860, 2168, 2477, 2786, 3095, 3404, 3713, 4022, 4331, 4640},
    }},
    {{  // DEVICE_12CH
        {9, 119, 229, 339, 449, 559, 669, 779, 889, 999, 1109, 1219, 1329, 1439, 1549, 1659},
        {14, 139, 264, 389, 514, 639, 764, 889, 1014, 1139, 1264, 1389, 1514, 1639, 1764, 1889},
        {6, 164, 322, 480, 638, 796, 954, 1112, 1270, 1428, 1586, 1744, 1902, 2060, 2218, 2376},
        {9, 198, 387, 576, 765, 954, 1144, 1333, 1522, 1711, 1900, 2089, 2278, 2467, 2656, 2845},
        {17, 221, 425, 630, 834, 1038, 1243, 1447, 1651, 1856, 2060, 2265, 2469, 2673, 2877, 3081},
    }},
    {{  // DEVICE_10CH
        {8, 140, 272, 404, 536, 668, 800, 932, 1064, 1196, 1328, 1460, 1592, 1724, 1856, 1988},
        {8, 159, 310, 461, 612, 763, 914, 1065, 1216, 1367, 1518, 1669, 1820, 1971, 2122, 2273},
        {13, 201, 389, 577, 765, 953, 1141, 1329, 1517, 1705, 1893, 2081, 2269, 2457, 2645, 2833},
        {15, 241, 467, 693, 919, 1145, 1371, 1597, 1823, 2049, 2275, 2501, 2727, 2953, 3179, 3405},
        {15, 260, 505, 750, 996, 1241, 1486, 1731, 1977, 2222, 2467, 2712, 2957, 3202, 3447, 3692},
    }},
    {{  // DEVICE_16CH
        {64, 143, 222, 301, 380, 459, 538, 617, 696, 775, 854, 933, 1012, 1091, 1170, 1249},
        {62, 153, 244, 335, 426, 517, 608, 699, 790, 881, 972, 1063, 1154, 1245, 1336, 1427},
        {89, 202, 315, 428, 541, 654, 767, 880, 993, 1106, 1219, 1332, 1445, 1558, 1671, 1784},
        {102, 238, 374, 510, 646, 782, 918, 1054, 1190, 1326, 1462, 1598, 1734, 1870, 2006, 2142},
        {115, 262, 409, 556, 703, 850, 997, 1144, 1291, 1438, 1585, 1732, 1879, 2026, 2173, 2320},
    }},
}};
inline constexpr BandTypeInts CHANNEL_BUTTON_W = {{
    {156, 156, 100, 124, 75}, {178, 178, 115, 143, 87}, {224, 224, 148, 180, 108},
    {264, 264, 179, 214, 128}, {290, 290, 185, 230, 140}}};
inline constexpr BandInts CHANNEL_BUTTON_Y = {473, 609, 744, 844, 981};

// ---- Bridge buttons: pair p at BRIDGE_X0 + 2 * p * STRIP_PITCH ---------------------
inline constexpr BandTypeInts BRIDGE_X0 = {{
    {129, 83, 57, 69, 102}, {148, 100, 71, 78, 104}, {183, 126, 78, 102, 141},
    {225, 151, 97, 121, 164}, {241, 153, 108, 129, 183}}};
inline constexpr BandTypeInts BRIDGE_W = {{
    {214, 166, 114, 134, 78}, {246, 190, 126, 154, 94}, {308, 237, 162, 190, 117},
    {367, 284, 193, 228, 140}, {395, 311, 207, 247, 151}}};
inline constexpr BandInts BRIDGE_Y = {449, 581, 712, 808, 943};
inline constexpr BandInts BRIDGE_H = {24, 28, 32, 36, 38};

// ---- Overlay-curve buttons: one column beside the graph ----------------------------
inline constexpr BandInts CURVE_X = {1021, 1164, 1454, 1748, 1890};
// Top {types 0-3, type 4}.
inline constexpr BandPoints CURVE_Y0 = {{{57, 50}, {72, 63}, {84, 74}, {92, 83}, {105, 98}}};
inline constexpr BandTypeInts CURVE_STEP = {{
    {35, 25, 16, 20, 13}, {45, 32, 21, 25, 17}, {57, 41, 26, 32, 21}, {45, 46, 31, 37, 24}, {77, 55, 35, 43, 28}}};

// ---- Routing matrix ----------------------------------------------------------------------
// Screen rows by DeviceType: InputChannel of each row, -1 past the last row.
inline constexpr std::array<std::array<int, 18>, 5> ROUTING_ROW_ORDER = {{
    {0, 1, 2, 3, 6, 7, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 12, 13, 6, 7, 8, 9, 10, 11, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 12, 13, 6, 7, 8, 9, 10, 11, -1, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 12, 13, 16, 17, 18, 19, 6, 7, 8, 9, 10, 11},
}};
// Outputs whose cells are placed, by DeviceType.
inline constexpr std::array<int, 5> ROUTING_OUTPUTS_PLACED = {6, 8, 16, 16, 16};
// {cell x0, cell y0, row step, label x0, label y0}, [DpiBand][DeviceType].
inline constexpr std::array<std::array<std::array<int, 5>, 5>, 5> ROUTING_GRID = {{
    {{{71, 509, 27, 88, 508}, {25, 509, 17, 42, 509}, {12, 505, 15, 25, 506}, {19, 505, 15, 35, 506}, {68, 505, 13, 17, 505}}},
    {{{78, 649, 36, 98, 651}, {30, 648, 23, 50, 650}, {17, 650, 19, 33, 652}, {21, 650, 19, 39, 652}, {67, 648, 17, 13, 650}}},
    {{{95, 792, 44, 117, 794}, {38, 792, 28, 60, 794}, {15, 790, 24, 36, 792}, {32, 790, 24, 54, 792}, {98, 788, 21, 24, 790}}},
    {{{128, 907, 48, 154, 910}, {54, 904, 31, 80, 907}, {21, 900, 27, 46, 904}, {35, 900, 27, 60, 904}, {111, 894, 24, 29, 900}}},
    {{{136, 1051, 56, 166, 1054}, {49, 1050, 36, 78, 1053}, {24, 1047, 31, 51, 1051}, {35, 1047, 31, 68, 1051}, {126, 1045, 27, 30, 1049}}},
}};
// Cell side and label size before ScaleByDpi; the 12-output labels are narrower.
inline constexpr std::array<int, 4> ROUTING_SIZES = {12, 36, 30, 16};  // cell, label w, 12ch label w, label h

// ---- Tool buttons: two columns, three rows ------------------------------------------
inline constexpr BandInts TOOL_X0 = {1096, 1252, 1566, 1880, 2035};
inline constexpr BandInts TOOL_NARROW_W = {70, 80, 100, 119, 130};
inline constexpr BandInts TOOL_WIDE_W = {144, 166, 207, 246, 269};
inline constexpr BandInts TOOL_GAP = {4, 6, 7, 8, 9};
inline constexpr std::array<std::array<int, 3>, 5> TOOL_ROW_Y = {
    {{149, 180, 211}, {192, 232, 272}, {238, 285, 332}, {270, 324, 378}, {313, 376, 439}}};
// 0: ScaleByDpi(24).
inline constexpr BandInts TOOL_H = {26, 32, 0, 0, 0};
// Firmware after this date has the Sub Setup and Delay Group tools.
inline constexpr int LAST_FIRMWARE_WITHOUT_GROUP_TOOLS = 201006;

// ---- Status labels: crossover captions and the top row --------------------------------
inline constexpr BandInts HPF_TITLE_X = {1123, 1284, 1605, 1926, 2086};
inline constexpr BandInts LPF_TITLE_X = {1230, 1406, 1758, 2109, 2285};
inline constexpr BandInts FILTER_TITLE_Y = {257, 331, 405, 460, 533};
inline constexpr BandInts FILTER_CAPTION_X = {1176, 1345, 1682, 2017, 2186};
// y of the type, frequency and slope captions.
inline constexpr std::array<std::array<int, 3>, 5> FILTER_CAPTION_Y = {
    {{282, 336, 391}, {365, 435, 505}, {446, 531, 617}, {505, 602, 700}, {587, 699, 813}}};
inline constexpr BandPoints FILTER_CAPTION_SIZE = {{{60, 12}, {69, 14}, {86, 16}, {102, 18}, {112, 22}}};
inline constexpr BandInts TOP_ROW_Y = {10, 14, 18, 20, 24};
inline constexpr BandPoints MODEL_NAME_X_W = {{{131, 41}, {150, 47}, {187, 59}, {224, 72}, {243, 77}}};
inline constexpr BandInts CONNECTION_TEXT_X = {172, 197, 246, 296, 320};
inline constexpr BandPoints SOURCE_CAPTION_X_W = {{{253, 44}, {280, 55}, {350, 78}, {419, 93}, {452, 100}}};
inline constexpr BandInts HIGH_MIX_LABEL_X_2052 = {431, 496, 620, 752, 813};
inline constexpr BandInts HIGH_MIX_LABEL_X_OTHER = {414, 476, 600, 725, 786};
inline constexpr BandInts PRESET_LABEL_X = {540, 620, 770, 940, 1080};
inline constexpr int TOP_ROW_LABEL_H = 36;

}  // namespace kestra::layout
