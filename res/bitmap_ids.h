// Bitmap and PNG resource ids of the skin, one entry per DpiBand
// (DPI_96, DPI_120, DPI_144, DPI_168, DPI_192), or per DeviceType and band.
//
// The skin generator (tools/skingen/skingen.py) reads this file and renders
// every id listed here, so a table named here is a promise that the bitmaps
// exist. Keep the "inline constexpr <type> NAME = {...};" shape: the generator
// matches it.
//
// Plain constants only: portable code includes this.
#pragma once

#include <array>

namespace kestra::res {

using BandBitmaps = std::array<int, 5>;                    // [DpiBand]
using DeviceBandBitmaps = std::array<BandBitmaps, 5>;      // [DeviceType][DpiBand]

// ---- Background skins, [DeviceType][DpiBand] --------------------------------
// The four smaller types reuse their DPI_96 skin at DPI_192, stretched.
inline constexpr DeviceBandBitmaps SKIN_BITMAPS = {{
    {838, 839, 840, 841, 838},  // DEVICE_6CH
    {702, 735, 703, 704, 702},  // DEVICE_8CH
    {151, 457, 426, 601, 151},  // DEVICE_12CH
    {555, 565, 566, 600, 555},  // DEVICE_10CH
    {970, 971, 972, 973, 974},  // DEVICE_16CH
}};

// ---- Sliders ----------------------------------------------------------------
inline constexpr BandBitmaps CHANNEL_SLIDER_THUMB_BITMAPS = {169, 204, 205, 675, 206};
// The track below the thumb; its size is the slider's size.
inline constexpr BandBitmaps CHANNEL_SLIDER_TRACK_AFTER_BITMAPS = {197, 216, 217, 674, 218};
inline constexpr BandBitmaps CHANNEL_SLIDER_TRACK_UPTO_BITMAPS = {196, 210, 211, 673, 212};
inline constexpr BandBitmaps MASTER_SLIDER_THUMB_BITMAPS = {273, 355, 356, 356, 357};
inline constexpr BandBitmaps MASTER_SLIDER_TRACK_AFTER_BITMAPS = {198, 219, 220, 640, 221};
inline constexpr BandBitmaps MASTER_SLIDER_TRACK_UPTO_BITMAPS = {171, 213, 214, 639, 215};
// One image for both sides of the thumb; its width is the band column pitch.
inline constexpr BandBitmaps BAND_SLIDER_TRACK_BITMAPS = {168, 207, 208, 602, 209};
inline constexpr BandBitmaps BAND_SLIDER_THUMB_BITMAPS = {282, 352, 353, 603, 354};
// The mix-level dialog's horizontal sliders: a dark strip with a printed
// scale above a groove, black in the plain strip and orange in the lit one.
inline constexpr BandBitmaps MIX_SLIDER_PLAIN_BITMAPS = {311, 384, 385, 676, 386};
inline constexpr BandBitmaps MIX_SLIDER_LIT_BITMAPS = {313, 381, 382, 678, 383};
inline constexpr BandBitmaps MIX_SLIDER_THUMB_BITMAPS = {312, 378, 379, 677, 380};

// ---- Owner-drawn buttons ----------------------------------------------------
inline constexpr BandBitmaps ROUTING_ON_BITMAPS = {238, 366, 367, 664, 368};
inline constexpr BandBitmaps ROUTING_OFF_BITMAPS = {239, 372, 373, 666, 374};
// Band buttons under the grid; their size is the button's size.
inline constexpr BandBitmaps BAND_FLAT_BITMAPS = {161, 320, 321, 605, 322};
inline constexpr BandBitmaps BAND_NOT_FLAT_BITMAPS = {177, 317, 318, 604, 319};
inline constexpr DeviceBandBitmaps CHANNEL_BUTTON_SELECTED_BITMAPS = {{
    {813, 814, 815, 734, 817},
    {692, 693, 694, 695, 696},
    {261, 503, 504, 919, 513},
    {559, 567, 570, 662, 573},
    {861, 862, 863, 864, 865},
}};
inline constexpr DeviceBandBitmaps CHANNEL_BUTTON_NORMAL_BITMAPS = {{
    {818, 819, 820, 821, 822},
    {697, 698, 699, 700, 701},
    {263, 507, 508, 918, 515},
    {561, 569, 572, 663, 575},
    {866, 867, 868, 869, 870},
}};
inline constexpr BandBitmaps MUTE_ON_BITMAPS = {165, 364, 501, 668, 531};
inline constexpr BandBitmaps MUTE_OFF_BITMAPS = {167, 365, 502, 669, 532};
inline constexpr BandBitmaps MASTER_MUTE_ON_BITMAPS = {271, 358, 359, 641, 360};
inline constexpr BandBitmaps MASTER_MUTE_OFF_BITMAPS = {272, 361, 362, 642, 363};
// Title bar. The close pair is also the chooser's Cancel button.
inline constexpr BandBitmaps MINIMIZE_PRESSED_BITMAPS = {276, 399, 400, 613, 401};
inline constexpr BandBitmaps MINIMIZE_NORMAL_BITMAPS = {277, 402, 403, 614, 404};
inline constexpr BandBitmaps CLOSE_PRESSED_BITMAPS = {274, 387, 388, 609, 389};
inline constexpr BandBitmaps CLOSE_NORMAL_BITMAPS = {275, 390, 391, 610, 392};
inline constexpr BandBitmaps SETUP_PRESSED_BITMAPS = {285, 405, 406, 615, 407};
inline constexpr BandBitmaps SETUP_NORMAL_BITMAPS = {286, 408, 409, 616, 410};
// Overlay-curve buttons: each channel's colour while its curve is shown.
inline constexpr std::array<BandBitmaps, 16> CURVE_SHOWN_BITMAPS = {{
    {248, 323, 777, 626, 325}, {250, 326, 778, 627, 328}, {251, 329, 779, 628, 331}, {252, 332, 780, 629, 334},
    {253, 335, 781, 630, 337}, {254, 338, 782, 631, 340}, {255, 341, 783, 632, 343}, {256, 344, 784, 633, 346},
    {440, 441, 785, 634, 443}, {444, 445, 786, 635, 447}, {448, 449, 787, 636, 451}, {452, 453, 788, 637, 455},
    {892, 893, 894, 895, 896}, {897, 898, 899, 900, 901}, {902, 903, 904, 905, 906}, {907, 908, 909, 910, 911},
}};
inline constexpr BandBitmaps CURVE_HIDDEN_BITMAPS = {249, 347, 776, 638, 349};
inline constexpr DeviceBandBitmaps BRIDGE_DISABLED_BITMAPS = {{
    {828, 829, 830, 831, 832},
    {551, 552, 553, 644, 554},
    {960, 961, 962, 963, 964},
    {751, 767, 774, 802, 805},
    {851, 852, 853, 854, 855},
}};
inline constexpr DeviceBandBitmaps BRIDGE_ON_BITMAPS = {{
    {823, 824, 825, 826, 827},
    {266, 458, 473, 643, 516},
    {955, 956, 957, 958, 959},
    {750, 766, 773, 801, 804},
    {846, 847, 848, 849, 850},
}};
inline constexpr DeviceBandBitmaps BRIDGE_OFF_BITMAPS = {{
    {833, 834, 835, 836, 837},
    {267, 459, 474, 645, 517},
    {965, 966, 967, 968, 969},
    {752, 768, 775, 803, 806},
    {856, 857, 858, 859, 860},
}};
// High-level mix check 1465; the "on" and "off" pictures also mark the
// selected and the other models in the machine-model chooser.
inline constexpr BandBitmaps HIGH_MIX_UNAVAILABLE_BITMAPS = {314, 417, 418, 606, 419};
inline constexpr BandBitmaps HIGH_MIX_ON_BITMAPS = {283, 420, 421, 607, 422};
inline constexpr BandBitmaps HIGH_MIX_OFF_BITMAPS = {284, 423, 424, 608, 425};
// Link buttons: the colour of the link group (index = group), or neutral.
inline constexpr std::array<BandBitmaps, 16> LINK_GROUP_BITMAPS = {{
    {240, 461, 476, 647, 519}, {241, 462, 477, 648, 520}, {242, 463, 478, 649, 521}, {243, 464, 479, 650, 522},
    {244, 465, 480, 651, 523}, {245, 466, 481, 652, 524}, {246, 467, 482, 653, 525}, {247, 468, 483, 654, 526},
    {436, 469, 484, 655, 527}, {437, 470, 485, 656, 528}, {438, 471, 486, 657, 529}, {439, 472, 487, 658, 530},
    {872, 873, 874, 875, 876}, {877, 878, 879, 880, 881}, {882, 883, 884, 885, 886}, {887, 888, 889, 890, 891},
}};
inline constexpr BandBitmaps LINK_NEUTRAL_BITMAPS = {268, 460, 475, 646, 518};
inline constexpr BandBitmaps PHASE_INVERTED_BITMAPS = {269, 509, 510, 670, 533};
inline constexpr BandBitmaps PHASE_NORMAL_BITMAPS = {229, 511, 512, 671, 534};
inline constexpr BandBitmaps DELAY_UNIT_BITMAPS = {758, 764, 765, 761, 763};
// Action buttons: the narrow tool buttons of firmware after 201006, the wide
// tool buttons (always the Preset button), and the three equaliser buttons.
inline constexpr BandBitmaps TOOL_NARROW_PRESSED_BITMAPS = {920, 921, 922, 923, 924};
inline constexpr BandBitmaps TOOL_NARROW_NORMAL_BITMAPS = {925, 926, 927, 928, 929};
inline constexpr BandBitmaps TOOL_WIDE_PRESSED_BITMAPS = {278, 769, 792, 799, 809};
inline constexpr BandBitmaps TOOL_WIDE_NORMAL_BITMAPS = {279, 770, 793, 800, 810};
inline constexpr BandBitmaps EQ_ACTION_PRESSED_BITMAPS = {199, 771, 790, 797, 807};
inline constexpr BandBitmaps EQ_ACTION_NORMAL_BITMAPS = {200, 772, 791, 798, 808};

// ---- Status pictures --------------------------------------------------------
inline constexpr BandBitmaps LINK_TYPE_USB_BITMAPS = {192, 429, 430, 660, 431};
inline constexpr BandBitmaps LINK_TYPE_TCP_BITMAPS = {193, 432, 433, 661, 434};
// TCP state, by TcpState; one size at every band (drawn stretched).
inline constexpr std::array<int, 3> TCP_STATE_BITMAPS = {191, 187, 190};

// ---- Machine-model chooser (template 556) -----------------------------------
inline constexpr BandBitmaps LOGO_BACKGROUND_BITMAPS = {558, 562, 563, 597, 564};
inline constexpr BandBitmaps LOGO_ENTER_NORMAL_BITMAPS = {586, 587, 588, 589, 590};
inline constexpr BandBitmaps LOGO_ENTER_PRESSED_BITMAPS = {736, 737, 738, 739, 740};

// ---- Secondary dialogs ------------------------------------------------------
// The close button in the white title strip (pressed: CLOSE_PRESSED_BITMAPS).
inline constexpr BandBitmaps DIALOG_CLOSE_NORMAL_BITMAPS = {741, 742, 743, 744, 745};
// Text buttons (OK, Cancel), pressed and normal, stretched at every band.
inline constexpr std::array<int, 2> DIALOG_BUTTON_BITMAPS = {935, 936};

// ---- Delay tools' dialogs (Delay Group, Sub Setup), one size stretched ------
// A chosen channel, or a pressed OK or Save.
inline constexpr std::array<int, 1> DIALOG_CHOSEN_BITMAPS = {934};
// Delete buttons of the group rows, pressed and normal.
inline constexpr std::array<int, 2> GROUP_DELETE_BITMAPS = {937, 938};
// Group rows: the current group (or a pressed row), and the others.
inline constexpr std::array<int, 2> GROUP_ROW_BITMAPS = {939, 940};

// ---- Setup dialog (template 304) ---------------------------------------------
// The power-save switch, sized by the layout (S(16) square); its "on" face
// only while power save is on and the switch is enabled.
inline constexpr BandBitmaps SETUP_SWITCH_ON_BITMAPS = {950, 951, 952, 954, 953};
inline constexpr BandBitmaps SETUP_SWITCH_OFF_BITMAPS = {945, 946, 947, 948, 949};
// The three action buttons, pressed and normal, one size stretched at every band.
inline constexpr std::array<int, 2> SETUP_BUTTON_BITMAPS = {915, 916};

// ---- PNG resources (type "PNG") ---------------------------------------------
// Drop button of the owner-drawn combo boxes.
inline constexpr BandBitmaps COMBO_DROP_PNGS = {202, 316, 351, 659, 350};

}  // namespace kestra::res
