// Process-wide state of the application shell, written once at start-up.
#pragma once

#include <windows.h>

#include "framework/cstring.h"

namespace kestra {

// The interface language: the language of every message box and of every
// string and dialog template the program loads.
extern LANGID g_langId;
// How it was chosen: 0 = system, 1 = file with 2052 or an unlisted id,
// 2..5 = file with 1033, 1031, 1036, 1040. The Setup dialog preselects by it.
extern int g_languageIndex;
extern int g_preVista;
// The screen's horizontal logical DPI; every layout derives its band from it.
extern int g_dpiX;
// Height in pixels of the white title strip of every secondary dialog, by
// the DPI band; the start-up sets it once the DPI is known.
extern int g_dialogTitleHeight;
// Caption of every message box of the program (string 0xE000).
extern CString g_appTitle;

// The version of this program, shown hidden in the main window and in the
// About box.
inline constexpr const wchar_t* SOFTWARE_VERSION = L"20_02_220905";

// A string of the table in the interface language (empty when absent).
CString LoadAppString(UINT id);

// The program's message box: caption g_appTitle, language g_langId.
int AppMessageBox(HWND owner, UINT stringId, UINT type = MB_OK);

}  // namespace kestra
