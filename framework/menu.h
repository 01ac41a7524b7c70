// CMenu: an HMENU wrapper. A menu the object created (CreateMenu,
// CreatePopupMenu) is destroyed with it; an attached one (a window's system
// menu) is only wrapped.
#pragma once
#include <windows.h>

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() { if (m_owned) DestroyMenu(); }

    // A shared wrapper for a menu handle (valid while the menu lives).
    static CMenu* FromHandle(HMENU menu);

    BOOL Attach(HMENU menu) noexcept;
    HMENU Detach() noexcept;
    BOOL CreateMenu() noexcept;
    BOOL CreatePopupMenu() noexcept;
    BOOL DestroyMenu() noexcept;
    HMENU GetSafeHmenu() const noexcept { return m_hMenu; }
    operator HMENU() const noexcept { return m_hMenu; }

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr) noexcept
    {
        return ::AppendMenuW(m_hMenu, flags, idOrPopup, text);
    }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr) noexcept
    {
        return ::InsertMenuW(m_hMenu, position, flags, idOrPopup, text);
    }
    BOOL RemoveMenu(UINT position, UINT flags) noexcept { return ::RemoveMenu(m_hMenu, position, flags); }
    UINT EnableMenuItem(UINT id, UINT enable) noexcept { return ::EnableMenuItem(m_hMenu, id, enable); }
    DWORD CheckMenuItem(UINT id, UINT check) noexcept { return ::CheckMenuItem(m_hMenu, id, check); }
    int GetMenuItemCount() const noexcept { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const noexcept { return ::GetMenuItemID(m_hMenu, position); }
    BOOL TrackPopupMenu(UINT flags, int x, int y, HWND owner) const noexcept
    {
        return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner, nullptr);
    }

    HMENU m_hMenu = nullptr;

private:
    bool m_owned = false;
};
