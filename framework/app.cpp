/*
 * Holds the application object and its message loop. The first CWinApp constructed registers
 * itself in an atomic pointer, and AfxWinMain takes it from there to call Start, InitInstance and
 * then Run. Start settles the name: the one given to the constructor, else the title string
 * resource, else the executable's file name.
 */
#include "framework/app.h"

#include "framework/guard.h"
#include "framework/resources.h"

#include <atomic>

namespace {
std::atomic<CWinApp*> g_app{nullptr};
}

CWinApp::CWinApp(LPCWSTR appName)
{
    if (appName) m_appName = appName;
    CWinApp* expected = nullptr;
    // Only the first instance registers itself; any later one leaves the pointer unchanged.
    g_app.compare_exchange_strong(expected, this);
}

CWinApp::~CWinApp()
{
    CWinApp* expected = this;
    // The pointer is cleared only when it still holds this object.
    g_app.compare_exchange_strong(expected, nullptr);
}

void CWinApp::Start(HINSTANCE instance)
{
    m_hInstance = instance;
    if (m_appName.IsEmpty()) {
        std::wstring title;
        if (kestra::fw::LoadStringInLanguage(AfxGetResourceHandle(), AFX_IDS_APP_TITLE, 0, title)) {
            m_appName = CString(std::move(title));
        } else {
            // The executable's name without folder and extension.
            wchar_t path[MAX_PATH] = {};
            ::GetModuleFileNameW(nullptr, path, MAX_PATH);
            CString name(path);
            // ReverseFind gives -1 when there is no backslash, and Mid(0) then keeps the whole
            // text; for example "C:\\x\\kestra.exe" becomes "kestra.exe" and then "kestra".
            name = name.Mid(name.ReverseFind(L'\\') + 1);
            // A dot at position 0 is kept, so a name such as ".cfg" is not cut to nothing.
            if (const int dot = name.ReverseFind(L'.'); dot > 0) name = name.Left(dot);
            m_appName = name;
        }
    }
    // The raw pointer points into m_appName and stays valid only while m_appName is not changed.
    m_pszAppName = m_appName.GetString();
}

int CWinApp::Run()
{
    MSG msg{};
    // GetMessageW answers 0 on WM_QUIT and -1 on error, and both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A message taken by the pre-translate walk skips translation and dispatch.
        if (kestra::fw::Guarded([&] { return CWnd::WalkPreTranslateTree(nullptr, &msg); })) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    m_exitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->Start(instance);
    // A failed InitInstance still runs ExitInstance and returns its code.
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}

CWinApp* AfxGetApp() noexcept { return g_app.load(); }

CWnd* AfxGetMainWnd() noexcept
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

LPCWSTR AfxGetAppName() noexcept
{
    CWinApp* app = AfxGetApp();
    // Always answers a string, and an empty one when there is no app or no name.
    return app && app->m_pszAppName ? app->m_pszAppName : L"";
}
