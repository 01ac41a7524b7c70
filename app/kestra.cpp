/*
 * Starts and ends the application. InitInstance prepares common controls, the framework and GDI+,
 * records whether the system is older than Vista, picks the interface language, and runs the main
 * window modally. It returns FALSE, so the framework ends the program rather than entering a
 * message loop of its own. ExitInstance shuts GDI+ down with the token that start-up stored.
 */
#include "app/kestra.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app/language.h"
#include "framework/resources.h"

namespace kestra {

CKestraApp::CKestraApp()
{
    m_dwRestartManagerSupportFlags = 1;
}

BOOL CKestraApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    Gdiplus::GdiplusStartupInput startup;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &startup, nullptr);
    AfxEnableControlContainer();
    auto shellManager = std::make_unique<CShellManager>();
    CMFCVisualManager::SetDefaultManager<CMFCVisualManagerWindows>();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");
    DetectLegacyOs();
    SelectUiLanguage();

    {
        CKestraDlg dlg;
        m_pMainWnd = &dlg;
        // A result of -1 means the dialog could not be created; the program still goes on to end
        // normally.
        if (dlg.DoModal() == -1) {
            OutputDebugStringW(L"Warning: the main window could not be created.\n");
            OutputDebugStringW(L"Warning: the program ends at once.\n");
        }
        m_pMainWnd = nullptr;
    }
    shellManager.reset();
    ControlBarCleanUp();
    return FALSE;
}

int CKestraApp::ExitInstance()
{
    // A zero token means GDI+ never started or was already shut down; clearing it keeps a second
    // call harmless.
    if (m_gdiplusToken)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
    return CWinApp::ExitInstance();
}

void CKestraApp::DetectLegacyOs()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&info);
#pragma GCC diagnostic pop
    // Major version 6 is Vista; below it, ApplyUiLanguage sets the thread locale instead of the
    // thread UI language.
    g_preVista = info.dwMajorVersion < 6 ? 1 : 0;
}

void CKestraApp::SelectUiLanguage()
{
    // DetectLegacyOs must run first, because g_preVista decides how the language is applied.
    const LanguageChoice choice = ChooseUiLanguage(GetSystemDefaultLangID());
    g_langId = choice.langId;
    g_languageIndex = choice.languageIndex;
    ApplyUiLanguage(g_langId, g_preVista != 0);
}

void ApplyUiLanguage(LANGID language, bool preVista)
{
    if (preVista)
        SetThreadLocale(MAKELCID(language, SORT_DEFAULT));
    else
        SetThreadUILanguage(language);
    // The thread language does not steer resource lookups everywhere; the
    // program names the language itself.
    AfxSetResourceLanguage(language);
}

}  // namespace kestra
