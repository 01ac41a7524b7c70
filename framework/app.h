// The application object. The program defines one CWinApp-derived static
// object and a one-line entry point that hands over to AfxWinMain:
//
//   int WINAPI wWinMain(HINSTANCE i, HINSTANCE p, LPWSTR c, int s) { return AfxWinMain(i, p, c, s); }
//
// AfxWinMain runs InitInstance; when it returns FALSE (a dialog program that
// ran its main window modally inside it) ExitInstance follows at once,
// otherwise Run's message loop first.
#pragma once
#include "framework/cstring.h"
#include "framework/wnd.h"

#include <windows.h>

inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
inline constexpr UINT ID_HELP = 0xE146;

class CWinApp {
public:
    // Without a name the title comes from string AFX_IDS_APP_TITLE, loaded in
    // the system's choice of language before the program picks its own.
    explicit CWinApp(LPCWSTR appName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_exitCode; }
    virtual int Run();
    void OnHelp() {}

    HICON LoadIcon(UINT id) const;
    void SetRegistryKey(LPCWSTR key) { m_registryKey = key; }

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CString m_appName;
    LPCWSTR m_pszAppName = nullptr;  // points into m_appName once started
    DWORD m_dwRestartManagerSupportFlags = 0;
    CString m_registryKey;

private:
    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPWSTR, int);
    void Start(HINSTANCE instance);
    int m_exitCode = 0;
};

int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

CWinApp* AfxGetApp() noexcept;
CWnd* AfxGetMainWnd() noexcept;
// The application's title, or an empty text before the application object exists.
LPCWSTR AfxGetAppName() noexcept;

// Start-up pieces the program calls in its fixed order. The program uses no
// docking, theming or OLE control hosting, so each only keeps its place.
inline void AfxEnableControlContainer() noexcept {}
inline void ControlBarCleanUp() noexcept {}

class CShellManager {
public:
    CShellManager() = default;
};

class CMFCVisualManager {
public:
    virtual ~CMFCVisualManager() = default;
    template <class Manager> static void SetDefaultManager() noexcept {}
};

class CMFCVisualManagerWindows : public CMFCVisualManager {};
