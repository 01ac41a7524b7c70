// Resource ids of Kestra: dialogs, the single controls of every dialog, the
// icon and the string table. Families of like controls (channel strips, the
// equaliser grid, the routing grid) are tables in control_ids.h, the skin
// bitmaps tables in bitmap_ids.h.
//
// Only #define lines: windres reads this file, and so does the dialog
// generator (tools/skingen/dlggen.py), which takes every IDC_ name below
// that is not marked as belonging to another dialog.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// ---- Dialog templates and icon -------------------------------------------
#define IDD_ABOUTBOX 100
#define IDD_KESTRA_DIALOG 102
#define IDR_MAINFRAME 128
#define IDD_LOADPERCENT 157
#define IDD_DIALOG_LOGO 556
#define IDD_RESET_EQ 975
// The delay tools: Sub Setup, Delay Group and the delay calculator.
#define IDD_SUB_SETUP 930
#define IDD_DELAY_GROUP 932
#define IDD_DELAY_CALC 306
#define IDD_INPUT_VOL 308

// System menu command of the About box.
#define IDM_ABOUTBOX 0x0010

// ---- Main window (template 102): single controls ---------------------------
#define IDC_HPF_FREQ 1051
#define IDC_LPF_FREQ 1052
#define IDC_HPF_TYPE 1054
#define IDC_LPF_TYPE 1055
#define IDC_HPF_SLOPE 1056
#define IDC_LPF_SLOPE 1057
#define IDC_PAIR12_MODE 1058
#define IDC_MASTER_EDIT 1059
#define IDC_MASTER_MUTE 1060
#define IDC_PAIR34_MODE 1198
#define IDC_QUAD_MODE 1199
#define IDC_MASTER_SLIDER 1200
#define IDC_SPECTRUM 1233
#define IDC_BYPASS_EQ 1234
#define IDC_EQ_MODE 1235
#define IDC_RESET_EQ 1244
#define IDC_PAIR56_MODE 1248
#define IDC_SAVE_MODE_LABEL 1259
#define IDC_PRESET_LABEL 1260
#define IDC_SOURCE_MODE_LABEL 1261
#define IDC_NET_STATE_ICON 1265
#define IDC_LINK_TYPE_ICON 1266
#define IDC_MINIMIZE 1267
#define IDC_CLOSE 1268
#define IDC_DEVICE_VERSION_TEXT 1275
#define IDC_VERSION_TEXT 1276
#define IDC_FIRMWARE_STATUS 1277
#define IDC_PAIR78_MODE 1278
#define IDC_INPUT_SOURCE 1286
#define IDC_INPUT_VOL 1409
#define IDC_PRESET_MANAGER 1410
#define IDC_DELAY_CALC 1411
#define IDC_FREQ_CAPTION 1412
#define IDC_ID_CAPTION 1413
#define IDC_Q_CAPTION 1445
#define IDC_GAIN_CAPTION 1446
#define IDC_SCALE_TOP 1447
#define IDC_SCALE_MIDDLE 1448
#define IDC_SCALE_BOTTOM 1449
#define IDC_BYPASS_CAPTION 1450
#define IDC_SOURCE_CAPTION 1451
#define IDC_HIGH_MIX_LABEL 1452
#define IDC_BTL_CAPTION 1453
#define IDC_LINK_CAPTION 1454
#define IDC_CONNECTION_TEXT 1463
#define IDC_MASTER_CAPTION 1464
#define IDC_HIGH_MIX_CHECK 1465
#define IDC_SETUP 1466
#define IDC_MODEL_NAME 1736
#define IDC_HPF_TITLE 1739
#define IDC_LPF_TITLE 1740
#define IDC_FILTER_TYPE_CAPTION 1741
#define IDC_FILTER_FREQ_CAPTION 1742
#define IDC_FILTER_SLOPE_CAPTION 1743
#define IDC_INPUT_ROW_TITLE 2011
#define IDC_SUB_SETUP 2079
#define IDC_DELAY_GROUP 2080

// ---- About box (template 100) ----------------------------------------------
#define IDC_ABOUT_FW_VERSION 1254 // dialog:100
#define IDC_ABOUT_SW_VERSION 1255 // dialog:100

// ---- Progress dialog (template 157) ----------------------------------------
#define IDC_LOAD_PROGRESS 1252 // dialog:157

// ---- Machine-model chooser (template 556) ----------------------------------
#define IDC_LOGO_MODEL1 1538 // dialog:556
#define IDC_LOGO_MODEL2 1539 // dialog:556
#define IDC_LOGO_MODEL3 1398 // dialog:556
#define IDC_LOGO_MODEL4 1399 // dialog:556
#define IDC_LOGO_MODEL5 1541 // dialog:556
#define IDC_LOGO_MODEL6 1545 // dialog:556
#define IDC_LOGO_MODEL7 1400 // dialog:556
#define IDC_LOGO_NAME1 1737 // dialog:556
#define IDC_LOGO_NAME2 1542 // dialog:556
#define IDC_LOGO_NAME3 1543 // dialog:556
#define IDC_LOGO_NAME4 1544 // dialog:556
#define IDC_LOGO_NAME5 1738 // dialog:556
#define IDC_LOGO_NAME6 1739 // dialog:556
#define IDC_LOGO_NAME7 1546 // dialog:556
#define IDC_LOGO_ENTER 1540 // dialog:556

// ---- Equaliser reset (template 975) -----------------------------------------
#define IDC_RESET_SELECTED_MARK 2150 // dialog:975
#define IDC_RESET_ALL_MARK 2157 // dialog:975
#define IDC_RESET_TITLE 2158 // dialog:975
#define IDC_RESET_ALL_LABEL 2159 // dialog:975
#define IDC_RESET_SELECTED_LABEL 2160 // dialog:975

// ---- Delay Group (template 932) ---------------------------------------------
#define IDC_DG_TITLE 2142 // dialog:932
#define IDC_DG_PROMPT 2143 // dialog:932
#define IDC_DG_GROUPS_LABEL 2144 // dialog:932
#define IDC_DG_CH1 2115 // dialog:932
#define IDC_DG_CH2 2116 // dialog:932
#define IDC_DG_CH3 2117 // dialog:932
#define IDC_DG_CH4 2118 // dialog:932
#define IDC_DG_CH5 2119 // dialog:932
#define IDC_DG_CH6 2120 // dialog:932
#define IDC_DG_CH7 2121 // dialog:932
#define IDC_DG_CH8 2122 // dialog:932
#define IDC_DG_CH9 2123 // dialog:932
#define IDC_DG_CH10 2124 // dialog:932
#define IDC_DG_CH11 2125 // dialog:932
#define IDC_DG_CH12 2126 // dialog:932
#define IDC_DG_CH13 2127 // dialog:932
#define IDC_DG_CH14 2128 // dialog:932
#define IDC_DG_CH15 2129 // dialog:932
#define IDC_DG_CH16 2130 // dialog:932
#define IDC_DG_GROUP1 2134 // dialog:932
#define IDC_DG_GROUP2 2135 // dialog:932
#define IDC_DG_GROUP3 2136 // dialog:932
#define IDC_DG_GROUP4 2137 // dialog:932
#define IDC_DG_GROUP5 2138 // dialog:932
#define IDC_DG_GROUP6 2139 // dialog:932
#define IDC_DG_GROUP7 2140 // dialog:932
#define IDC_DG_GROUP8 2141 // dialog:932
#define IDC_DG_GROUP9 2146 // dialog:932
#define IDC_DG_GROUP10 2147 // dialog:932
#define IDC_DG_GROUP11 2148 // dialog:932
#define IDC_DG_GROUP12 2149 // dialog:932
#define IDC_DG_GROUP13 2150 // dialog:932
#define IDC_DG_GROUP14 2151 // dialog:932
#define IDC_DG_GROUP15 2152 // dialog:932
#define IDC_DG_GROUP16 2153 // dialog:932
#define IDC_DG_DELETE1 1398 // dialog:932
#define IDC_DG_DELETE2 1399 // dialog:932
#define IDC_DG_DELETE3 1400 // dialog:932
#define IDC_DG_DELETE4 1401 // dialog:932
#define IDC_DG_DELETE5 1402 // dialog:932
#define IDC_DG_DELETE6 1403 // dialog:932
#define IDC_DG_DELETE7 1404 // dialog:932
#define IDC_DG_DELETE8 1405 // dialog:932
#define IDC_DG_DELETE9 1406 // dialog:932
#define IDC_DG_DELETE10 1407 // dialog:932
#define IDC_DG_DELETE11 1408 // dialog:932
#define IDC_DG_DELETE12 1409 // dialog:932
#define IDC_DG_DELETE13 1410 // dialog:932
#define IDC_DG_DELETE14 1411 // dialog:932
#define IDC_DG_DELETE15 1412 // dialog:932
#define IDC_DG_DELETE16 1413 // dialog:932
// ---- Sub Setup (template 930) -----------------------------------------------
#define IDC_SUB_TITLE 2116 // dialog:930
#define IDC_SUB_PROMPT 2118 // dialog:930
#define IDC_SUB_CH1 2101 // dialog:930
#define IDC_SUB_CH2 2102 // dialog:930
#define IDC_SUB_CH3 2103 // dialog:930
#define IDC_SUB_CH4 1398 // dialog:930
#define IDC_SUB_CH5 2104 // dialog:930
#define IDC_SUB_CH6 1290 // dialog:930
#define IDC_SUB_CH7 2105 // dialog:930
#define IDC_SUB_CH8 2106 // dialog:930
#define IDC_SUB_CH9 2107 // dialog:930
#define IDC_SUB_CH10 2108 // dialog:930
#define IDC_SUB_CH11 2109 // dialog:930
#define IDC_SUB_CH12 2110 // dialog:930
#define IDC_SUB_CH13 2111 // dialog:930
#define IDC_SUB_CH14 2112 // dialog:930
#define IDC_SUB_CH15 2113 // dialog:930
#define IDC_SUB_CH16 2114 // dialog:930
// ---- Delay calculator (template 306) ----------------------------------------
#define IDC_CALC_TITLE 1745 // dialog:306
#define IDC_CALC_UNIT 1509 // dialog:306
#define IDC_CALC_RUN 1506 // dialog:306
#define IDC_CALC_RESET 1510 // dialog:306
#define IDC_CALC_DISTANCE1 1237 // dialog:306
#define IDC_CALC_DISTANCE2 1238 // dialog:306
#define IDC_CALC_DISTANCE3 1239 // dialog:306
#define IDC_CALC_DISTANCE4 1240 // dialog:306
#define IDC_CALC_DISTANCE5 1242 // dialog:306
#define IDC_CALC_DISTANCE6 1243 // dialog:306
#define IDC_CALC_DISTANCE7 1507 // dialog:306
#define IDC_CALC_DISTANCE8 1508 // dialog:306
#define IDC_CALC_DISTANCE9 1511 // dialog:306
#define IDC_CALC_DISTANCE10 1512 // dialog:306
#define IDC_CALC_DISTANCE11 1513 // dialog:306
#define IDC_CALC_DISTANCE12 1514 // dialog:306
#define IDC_CALC_DISTANCE13 1519 // dialog:306
#define IDC_CALC_DISTANCE14 1520 // dialog:306
#define IDC_CALC_DISTANCE15 1521 // dialog:306
#define IDC_CALC_DISTANCE16 1525 // dialog:306
#define IDC_CALC_LABEL1 1498 // dialog:306
#define IDC_CALC_LABEL2 1499 // dialog:306
#define IDC_CALC_LABEL3 1500 // dialog:306
#define IDC_CALC_LABEL4 1501 // dialog:306
#define IDC_CALC_LABEL5 1502 // dialog:306
#define IDC_CALC_LABEL6 1503 // dialog:306
#define IDC_CALC_LABEL7 1504 // dialog:306
#define IDC_CALC_LABEL8 1505 // dialog:306
#define IDC_CALC_LABEL9 1515 // dialog:306
#define IDC_CALC_LABEL10 1516 // dialog:306
#define IDC_CALC_LABEL11 1517 // dialog:306
#define IDC_CALC_LABEL12 1518 // dialog:306
#define IDC_CALC_LABEL13 1522 // dialog:306
#define IDC_CALC_LABEL14 1523 // dialog:306
#define IDC_CALC_LABEL15 1524 // dialog:306
#define IDC_CALC_LABEL16 1526 // dialog:306

// The input mix-level dialog (template 308); its cells, headers and row
// labels are the MIX_ tables of control_ids.h.
#define IDC_MIX_TITLE 1738 // dialog:308

// ---- Device presets and channel names (templates 152, 154, 811, 427) -------
#define IDD_SAVE_MODE_TO_DSP 152
#define IDD_IMPORT_MODE_DSP 154
#define IDD_SAVE_CHANNEL_NAME 427
#define IDD_DELECT_MODE_DSP 811
#define IDC_PRESET_SLOT_LIST 1054 // dialog:152
#define IDC_PRESET_NAME_EDIT 1237 // dialog:152
#define IDC_SAVE_SLOT_LABEL 1491 // dialog:152
#define IDC_SAVE_NAME_LABEL 1492 // dialog:152
#define IDC_IMPORT_SLOT_LABEL 1493 // dialog:154
#define IDC_IMPORT_NAME_LABEL 1494 // dialog:154
#define IDC_CURRENT_CHANNEL_NAME 1237 // dialog:427
#define IDC_NEW_CHANNEL_NAME 1238 // dialog:427
#define IDC_CURRENT_CHANNEL_LABEL 1536 // dialog:427
#define IDC_NEW_CHANNEL_LABEL 1537 // dialog:427
#define IDC_DELETE_PRESET1 1747 // dialog:811
#define IDC_DELETE_PRESET2 1748 // dialog:811
#define IDC_DELETE_PRESET3 1749 // dialog:811
#define IDC_DELETE_PRESET4 1750 // dialog:811
#define IDC_DELETE_PRESET5 1751 // dialog:811
#define IDC_DELETE_PRESET6 1752 // dialog:811
#define IDC_DELETE_NUMBER1 1753 // dialog:811
#define IDC_DELETE_NUMBER2 1754 // dialog:811
#define IDC_DELETE_NUMBER3 1755 // dialog:811
#define IDC_DELETE_NUMBER4 1756 // dialog:811
#define IDC_DELETE_NUMBER5 1757 // dialog:811
#define IDC_DELETE_NUMBER6 1758 // dialog:811
#define IDC_DELETE_ALL 1759 // dialog:811
#define IDC_DELETE_STATUS 1761 // dialog:811
#define IDS_CURRENT_CHANNEL_NAME 237
#define IDS_ENTER_CHANNEL_NAME 238
#define IDS_CAPTION_NAME 239
#define IDS_DELETE_ALL 241
#define IDS_DELETE_CONFIRM 245
#define IDS_DELETE_SUCCESS 246
#define IDS_DELETE_NOTHING_CHOSEN 247
#define IDS_QUIT 266

// ---- Setup dialog (template 304) -------------------------------------------
#define IDD_SETUP 304
#define IDC_SETUP_TITLE 1746 // dialog:304
#define IDC_SETUP_MIX_LABEL 1532 // dialog:304
#define IDC_SETUP_MIX_VOLUME 1533 // dialog:304
#define IDC_SETUP_LANGUAGE 1534 // dialog:304
#define IDC_SETUP_LANGUAGE_LABEL 1535 // dialog:304
#define IDC_SETUP_AUTO_MUTE 1537 // dialog:304
#define IDC_SETUP_SECONDS 1538 // dialog:304
#define IDC_SETUP_POWER_SWITCH 1498 // dialog:304
#define IDC_SETUP_FIRMWARE 1495 // dialog:304
#define IDC_SETUP_FACTORY_RESET 1496 // dialog:304
#define IDC_SETUP_ABOUT 1497 // dialog:304
#define IDC_SETUP_AUTO_MUTE_LABEL 2101 // dialog:304
#define IDC_SETUP_POWER_SAVE_LABEL 2102 // dialog:304
#define IDS_SETUP_FIRMWARE_UPDATE 166
#define IDS_SETUP_FACTORY_RESET 205
#define IDS_LANGUAGE_CHINESE 208
#define IDS_LANGUAGE_ENGLISH 209
#define IDS_CONFIRM_FACTORY_RESET 210
#define IDS_LANGUAGE_AUTO 218
#define IDS_SETUP_TITLE 234
#define IDS_SETUP_MIX_VOLUME 235
#define IDS_SETUP_LANGUAGE 236
#define IDS_LANGUAGE_GERMAN 278
#define IDS_SETUP_AUTO_MUTE 285
#define IDS_SETUP_POWER_SAVE 286
#define IDS_LANGUAGE_FRENCH 288
#define IDS_LANGUAGE_ITALIAN 289
#define IDS_AUTO_MUTE_OFF 917
#define IDS_LANGUAGE_SAVED 158
#define IDS_LANGUAGE_NOT_SAVED 2310

// ---- Preset Manager and the PC files (template 302) --------------------------
#define IDD_PRESET_MANAGER 302
#define IDC_FILE_PROGRESS 1253 // dialog:302
#define IDC_FILE_SAVE_TO_DEVICE 1269 // dialog:302
#define IDC_FILE_SAVE_TO_PC 1270 // dialog:302
#define IDC_FILE_LOAD_FROM_DEVICE 1271 // dialog:302
#define IDC_FILE_LOAD_FROM_PC 1272 // dialog:302
#define IDC_FILE_DELETE_ON_DEVICE 1273 // dialog:302
#define IDC_FILE_TITLE 1744 // dialog:302
#define IDC_FILE_RESTORE_ALL 1760 // dialog:302
#define IDC_FILE_BACKUP_ALL 1761 // dialog:302
#define IDS_TEXT_FILE_FILTER 137
#define IDS_TEXT_FILE_NAME 138
#define IDS_SAVE_TITLE 139
#define IDS_FILE_MISMATCH 157
#define IDS_LOAD_FROM_DEVICE 199
#define IDS_SAVE_TO_DEVICE 200
#define IDS_LOAD_FROM_PC 201
#define IDS_SAVE_TO_PC 202
#define IDS_DELETE_ON_DEVICE 240
#define IDS_RESTORE_ALL 242
#define IDS_BACKUP_ALL 243
#define IDS_BACKUP_FILE_NAME 244
#define IDS_FILE_VALUES_REPLACED 253
#define IDS_BACKUP_FILE_FILTER 272
#define IDS_PRESET_MANAGER 279
// Failures the program reports in its own words.
#define IDS_BACKUP_INCOMPLETE 890
#define IDS_FILE_NOT_WRITTEN 891
#define IDS_FILE_NOT_READ 892
// A backup or restore that ended before its last block: %1 blocks done of
// %2, %3 the reason; the question before closing over a running one, and
// what the user is told when it ended while that question was up.
#define IDS_BACKUP_STOPPED 900
#define IDS_RESTORE_STOPPED 901
#define IDS_STOP_LINK_LOST 902
#define IDS_STOP_SILENT 903
#define IDS_STOP_CLOSED 904
#define IDS_STOP_BACKUP_QUESTION 906
#define IDS_STOP_RESTORE_QUESTION 907
#define IDS_BACKUP_DONE 908
#define IDS_RESTORE_DONE 909
// The framework's message of DDV_MaxChars ("%1": the limit).
#define AFX_IDP_PARSE_STRING_SIZE 0xF111

// ---- String table ------------------------------------------------------------
#define IDS_ABOUTBOX 101
#define IDS_BRIDGE_OFF 102
#define IDS_BASIS_CH1 103
#define IDS_BASIS_CH2 104
#define IDS_BASIS_CH3 105
#define IDS_BASIS_CH4 106
#define IDS_BASIS_CH5 107
#define IDS_BASIS_CH6 108
#define IDS_BUTTERWORTH 109
#define IDS_BESSEL 110
#define IDS_SLOPE_OFF 111
#define IDS_GEQ 112
#define IDS_PEQ 113
#define IDS_CH1 114
#define IDS_CH2 115
#define IDS_CH3 116
#define IDS_CH4 117
#define IDS_CH5 118
#define IDS_CH6 119
#define IDS_BYPASS_EQ 120
#define IDS_RESET_EQ 121
#define IDS_PHASE_NORMAL 123
#define IDS_PHASE_INVERTED 124
#define IDS_UNIT_MS 125
#define IDS_UNIT_CM 126
#define IDS_SAVE_MODE 128
#define IDS_SRC_HIGH_LEVEL 129
#define IDS_SRC_AUX 130
#define IDS_SRC_BLUETOOTH 131
#define IDS_SRC_ANALOG_BT_AUX2 132
#define IDS_SRC_COAXIAL 133
#define IDS_SRC_AUX1_AUX2 134
#define IDS_SRC_INVALID 135
#define IDS_SAVE_SUCCESS 136
#define IDS_SRC_PREFIX 140
#define IDS_IMPORT_FAILED 143
#define IDS_FW_UPDATING 141
#define IDS_FW_UPDATED 142
#define IDS_FW_ERROR_FILE 154
#define IDS_FW_ERROR_CHECKSUM 155
#define IDS_IMPORT_FIRMWARE 156
#define IDS_FW_STALLED 895
#define IDS_FW_LINK_LOST 896
#define IDS_FW_INTERRUPTED 897
#define IDS_CH7 167
#define IDS_CH8 168
#define IDS_BASIS_CH7 169
#define IDS_BASIS_CH8 170
#define IDS_BTL 171
#define IDS_LINK 172
#define IDS_INPUT_VOL 174
#define IDS_PRESET 175
#define IDS_DELAY_CALC 176
#define IDS_HIGH_MIX 177
#define IDS_CAPTION_ID 178
#define IDS_CAPTION_FREQ 179
#define IDS_CAPTION_GAIN 180
#define IDS_CAPTION_Q 181
#define IDS_CAPTION_BYPASS 182
#define IDS_CAPTION_DELAY 183
#define IDS_CONNECTED 184
#define IDS_DISCONNECTED 185
#define IDS_MASTER_VOLUME 186
#define IDS_IN_HI1 187
#define IDS_IN_HI2 188
#define IDS_IN_HI3 189
#define IDS_IN_HI4 190
#define IDS_IN_HI5 191
#define IDS_IN_HI6 192
#define IDS_IN_AUX1 193
#define IDS_IN_AUX2 194
#define IDS_IN_OPT_L 195
#define IDS_IN_OPT_R 196
#define IDS_IN_BT_L 197
#define IDS_IN_BT_R 198
#define IDS_PRESET_DEFAULT 211
#define IDS_CH9 212
#define IDS_CH10 213
#define IDS_CH11 214
#define IDS_CH12 215
#define IDS_IN_HI7 216
#define IDS_IN_HI8 217
#define IDS_IN_AUX3 249
#define IDS_IN_AUX4 250
#define IDS_ENTER 219
#define IDS_RESTORE_EQ 220
#define IDS_IN_HL1 222
#define IDS_IN_HL2 223
#define IDS_IN_HL3 224
#define IDS_IN_HL4 225
#define IDS_IN_HL5 226
#define IDS_IN_HL6 227
#define IDS_HIGHPASS_FILTER 230
#define IDS_LOWPASS_FILTER 231
#define IDS_CAPTION_TYPE 232
#define IDS_CAPTION_OCT 233
#define IDS_LINKWITZ_RILEY 251
#define IDS_PRESET_PREFIX 252
#define IDS_SRC_OPTICAL 254
#define IDS_IN_LOW1 255
#define IDS_IN_LOW2 256
#define IDS_IN_LOW3 257
#define IDS_IN_LOW4 258
#define IDS_IN_LOW5 259
#define IDS_IN_LOW6 260
#define IDS_IN_COA_L 261
#define IDS_IN_COA_R 262
#define IDS_SRC_LOW_LEVEL 263
#define IDS_DELAY_GROUP 267
#define IDS_SUB_SETUP 268
#define IDS_UNIT_INCH 274
#define IDS_INPUT_ROW_TITLE 282
#define IDS_SRC_HL_LEVEL 287
#define IDS_ALREADY_RUNNING 294
// Secondary dialogs' buttons and the equaliser reset's two choices.
#define IDS_OK 203
#define IDS_CANCEL 204
#define IDS_RESET_SELECTED 292
#define IDS_RESET_ALL 293
// The delay tools' dialogs.
#define IDS_CALC_RUN 206
#define IDS_CALC_RESET 207
#define IDS_CALC_UNIT_CM 221
#define IDS_SELECT_CHANNEL 280
#define IDS_DELAY_GROUP_LABEL 281
#define IDS_UP_TO_4_CHANNELS 283
#define IDS_SAVE 284
#define IDS_CALC_UNIT_INCH 290
#define IDS_CALC_UNIT_MS 291
#define IDS_CH13 871
#define IDS_CH14 872
#define IDS_CH15 873
#define IDS_CH16 874
#define IDS_IN_HI9 875
#define IDS_IN_HI10 876
#define IDS_IN_HI11 877
#define IDS_IN_HI12 878
// The channel strip's two questions: a link group's copy and a bridge.
#define IDS_CONFIRM_LINK 271
#define IDS_CONFIRM_BRIDGE 273
// The framework's application title; also the caption of every message box
// and the name of the single-instance mutex.
#define IDS_APP_TITLE 0xE000
