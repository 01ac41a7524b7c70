// Ids of the framework tests' resources (probe.rc) and their custom messages.
#pragma once

#define IDD_PROBE 100
#define IDB_PROBE 300
#define IDS_ABOUT 101
#define IDS_RESET 102
#define IDS_BRIDGE 273

#define IDC_ENTRY 1001
#define IDC_DRAWN 1002
#define IDC_DRAWN_PLAIN 1003
#define IDC_COLOURED 1004
#define IDC_PLAIN_TEXT 1005
#define IDC_SECOND_ENTRY 1006
#define IDC_FAMILY_FIRST 1010
#define IDC_FAMILY_LAST 1013
#define IDC_ODD_ONE 1014
#define IDC_DRAWN_COMBO 1020
