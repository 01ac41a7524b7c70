/*
 * Holds the shell's process-wide settings with their start-up defaults. It also loads strings and
 * message boxes in the chosen interface language g_langId, not the thread's own language.
 */
#include "app/app_globals.h"

#include "framework/msgbox.h"
#include "framework/resources.h"

namespace kestra {

LANGID g_langId = 0;
int g_languageIndex = 0;
int g_preVista = 0;
int g_dpiX = 96;
int g_dialogTitleHeight = 66;
CString g_appTitle;

CString LoadAppString(UINT id)
{
    std::wstring text;
    fw::LoadStringInLanguage(AfxGetResourceHandle(), id, g_langId, text);
    return CString(std::move(text));
}

int AppMessageBox(HWND owner, UINT stringId, UINT type)
{
    return AfxMessageBoxEx(owner, LoadAppString(stringId), g_appTitle, type, g_langId);
}

}  // namespace kestra
