// CWnd: a thin wrapper of an HWND. It keeps no state that Windows already
// holds. A window gets a C++ object in one of two ways: the object creates it
// (Create/CreateEx) or subclasses an existing one (SubclassWindow,
// SubclassDlgItem, DDX_Control); from then on every message reaches the
// object's WindowProc, which reflects control notifications to the control's
// own object, looks the message up in the message map chain and otherwise
// passes it to the window's previous procedure.
#pragma once
#include "framework/cstring.h"
#include "framework/types.h"

#include <windows.h>

#include <cstddef>
#include <utility>
#include <vector>

class CWnd;
class CDC;
class CFont;
class CMenu;
class CDataExchange;

// Control notifications that a parent hands to the control's own object
// first arrive there as WM_REFLECT_BASE + the original message.
inline constexpr UINT WM_REFLECT_BASE = WM_USER + 0x1C00;
// Stands for the seven WM_CTLCOLOR* messages in a message map.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

// One row of a message map. Built by the CWnd::Handle* makers (msgmap.h);
// the thunk cracks wParam/lParam and calls the typed member handler.
struct MsgEntry {
    using Thunk = LRESULT (*)(CWnd* self, UINT message, WPARAM wParam, LPARAM lParam);
    UINT message = 0;         // WM_*, WM_COMMAND, WM_NOTIFY, or WM_REFLECT_BASE + one of them
    UINT code = 0;            // notification code of WM_COMMAND / WM_NOTIFY rows
    UINT idFirst = 0;         // control id range of WM_COMMAND / WM_NOTIFY rows
    UINT idLast = 0;
    bool (*idMatch)(UINT id) = nullptr;  // an id table in place of the range
    bool nullDeclines = false;           // a zero result means "not handled" (reflected colours)
    Thunk thunk = nullptr;
};

struct MessageMap {
    const MessageMap* (*base)() = nullptr;
    const MsgEntry* entries = nullptr;
    std::size_t count = 0;

    template <class Base, std::size_t N>
    static constexpr MessageMap Of(const MsgEntry (&rows)[N]) noexcept
    {
        return MessageMap{&Base::ClassMessageMap, rows, N};
    }
};

// In a class body: declares the class's message map; define ClassMessageMap()
// in the .cpp with a static constexpr table and MessageMap::Of<Base>(table).
// It leaves the access at public.
#define DECLARE_MESSAGE_MAP()                                                   \
public:                                                                         \
    static const ::MessageMap* ClassMessageMap() noexcept;                     \
    const ::MessageMap* GetMessageMap() const noexcept override { return ClassMessageMap(); }

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const noexcept { return m_hWnd; }
    operator HWND() const noexcept { return m_hWnd; }

    // The object that owns the window's messages, or a shared plain wrapper
    // (valid while the window lives) for a window without one.
    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window) noexcept;

    // Wrap without taking the messages.
    BOOL Attach(HWND window) noexcept;
    HWND Detach() noexcept;
    // Take the messages of an existing window.
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow() noexcept;

    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int w, int h,
                  HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept;

    // Children and family.
    CWnd* GetDlgItem(int id) const;
    // The child with this id. Every id-based helper below goes through it.
    HWND GetDlgItemHandle(int id) const noexcept;
    int GetDlgCtrlID() const noexcept { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    CWnd* SetFocus() noexcept;
    BOOL IsChild(const CWnd* window) const noexcept { return window && ::IsChild(m_hWnd, window->m_hWnd); }
    BOOL IsWindow() const noexcept { return m_hWnd && ::IsWindow(m_hWnd); }

    // Text.
    void SetWindowText(LPCWSTR text) noexcept { ::SetWindowTextW(m_hWnd, text ? text : L""); }
    void GetWindowText(CString& text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const noexcept { return ::GetWindowTextLengthW(m_hWnd); }
    void SetDlgItemText(int id, LPCWSTR text) noexcept;
    // Sets the text only where it differs, so that a refresh of many controls
    // repaints just those that show something new; true when it was set.
    bool SetDlgItemTextIfChanged(int id, LPCWSTR text);
    bool SetDlgItemIntIfChanged(int id, UINT value);
    int GetDlgItemText(int id, CString& text) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const noexcept;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) noexcept;
    void CheckDlgButton(int id, UINT state) noexcept;
    UINT IsDlgButtonChecked(int id) const noexcept;

    // Geometry and state.
    void GetClientRect(LPRECT rect) const noexcept { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(LPRECT rect) const noexcept { ::GetWindowRect(m_hWnd, rect); }
    void ScreenToClient(LPPOINT point) const noexcept { ::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(LPRECT rect) const noexcept;
    void ClientToScreen(LPPOINT point) const noexcept { ::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(LPRECT rect) const noexcept;
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) noexcept { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) noexcept;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int w, int h, UINT flags) noexcept;
    BOOL ShowWindow(int command) noexcept { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const noexcept { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) noexcept { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const noexcept { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const noexcept { return ::IsIconic(m_hWnd); }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const noexcept;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement) noexcept { return ::SetWindowPlacement(m_hWnd, placement); }
    DWORD GetStyle() const noexcept { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const noexcept { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0) noexcept;
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0) noexcept;

    // Painting.
    void Invalidate(BOOL erase = TRUE) noexcept { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) noexcept { ::InvalidateRect(m_hWnd, rect, erase); }
    void ValidateRect(LPCRECT rect) noexcept { ::ValidateRect(m_hWnd, rect); }
    void UpdateWindow() noexcept { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) noexcept;
    void SetRedraw(BOOL redraw = TRUE) noexcept { SendMessage(WM_SETREDRAW, redraw); }

    // Fonts, icons, menus.
    void SetFont(CFont* font, BOOL redraw = TRUE) noexcept;
    HFONT GetFontHandle() const noexcept { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    HICON SetIcon(HICON icon, BOOL big) noexcept;
    CMenu* GetSystemMenu(BOOL revert) const;

    // Timers, capture, activation.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC callback = nullptr) noexcept
    {
        return ::SetTimer(m_hWnd, id, elapse, callback);
    }
    BOOL KillTimer(UINT_PTR id) noexcept { return ::KillTimer(m_hWnd, id); }
    CWnd* SetCapture() noexcept;
    BOOL SetForegroundWindow() noexcept { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() noexcept { ::BringWindowToTop(m_hWnd); }

    // A message box owned by this window, through the program's prompt seam.
    int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK) const;

    // Data exchange between the window's controls and the object.
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Sees each queued message meant for this window or one of its children
    // before it is dispatched (modal loops walk from the target upwards);
    // TRUE consumes it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Walks PreTranslateMessage from msg->hwnd up through its parents,
    // stopping after `stop` (or at the top-level window).
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification of this control reflected by its parent; TRUE when the
    // object handled it, with the result for the parent to return.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Looks the message up in the map chain; TRUE when a row handled it.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The previous window procedure (or DefWindowProc) for this message, or
    // for the message being handled right now.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    const MSG* GetCurrentMessage() const noexcept { return &m_currentMsg; }

    static const MessageMap* ClassMessageMap() noexcept;
    virtual const MessageMap* GetMessageMap() const noexcept { return ClassMessageMap(); }

    // Row makers for message maps (defined in msgmap.h).
    template <UINT Message, auto Handler> static constexpr MsgEntry Handle() noexcept;
    template <UINT Message, auto Handler> static constexpr MsgEntry HandleMessage() noexcept;
    template <UINT Id, auto Handler> static constexpr MsgEntry HandleCommand() noexcept;
    template <UINT First, UINT Last, auto Handler> static constexpr MsgEntry HandleCommandRange() noexcept;
    template <UINT Code, UINT Id, auto Handler> static constexpr MsgEntry HandleControl() noexcept;
    template <UINT Code, UINT First, UINT Last, auto Handler> static constexpr MsgEntry HandleControlRange() noexcept;
    template <UINT Code, const auto& Ids, auto Handler> static constexpr MsgEntry HandleControlIds() noexcept;
    template <UINT Code, UINT First, UINT Last, auto Handler> static constexpr MsgEntry HandleNotifyRange() noexcept;
    template <UINT Message, auto Handler> static constexpr MsgEntry HandleReflected() noexcept;
    template <UINT Code, auto Handler> static constexpr MsgEntry HandleReflectedControl() noexcept;

protected:
    // Called after the window's last message; the object is detached by then.
    virtual void PostNcDestroy() {}

    // Default handlers: each gives the message to the previous procedure.
    void OnPaint() { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnClose() { Default(); }
    void OnDestroy() { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
    LRESULT OnNcHitTest(CPoint) { return Default(); }
    BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    void OnHScroll(UINT, UINT, CWnd*) { Default(); }
    void OnVScroll(UINT, UINT, CWnd*) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    int OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }

private:
    friend struct WindowCreationHook;
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void DetachAfterLastMessage() noexcept;
    CWnd* ReflectionTarget(UINT message, WPARAM wParam, LPARAM lParam) const;
    void ForgetItems() noexcept;

    WNDPROC m_oldProc = nullptr;
    bool m_createdHere = false;
    MSG m_currentMsg{};
    // Children found by id, sorted by id. Wine answers each ::GetDlgItem by
    // listing every child from the server and reading their ids: in the main
    // window, over a thousand controls, that is a tenth of a millisecond a
    // lookup, and a layout or a refresh makes thousands of them. An entry is
    // checked on every use (a control may be destroyed or made anew).
    mutable std::vector<std::pair<int, HWND>> m_itemHandles;
    mutable bool m_itemsListed = false;
};

// A window class with the given look, registered once per distinct set.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);

// Sets a window's text only where it differs (CWnd::SetDlgItemTextIfChanged);
// true when it was set.
bool SetWindowTextIfChanged(HWND window, LPCWSTR text);
