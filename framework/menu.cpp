/*
 * Wraps HMENU handles in CMenu objects and tracks whether each object must destroy its menu.
 * FromHandle keeps one wrapper per handle in a map that is never deleted, attaching rather than
 * owning the handle. CreateMenu and CreatePopupMenu set ownership; Attach, Detach and DestroyMenu
 * clear it, so the destructor destroys only menus the object created.
 */
#include "framework/menu.h"

#include <memory>
#include <mutex>
#include <unordered_map>

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu) return nullptr;
    static std::mutex mutex;
    static auto* wrappers = new std::unordered_map<HMENU, std::unique_ptr<CMenu>>();
    std::lock_guard lock(mutex);
    // operator[] inserts a null slot on the first lookup of a handle, so later lookups of the same
    // handle return the same wrapper.
    auto& slot = (*wrappers)[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->Attach(menu);
    }
    return slot.get();
}

BOOL CMenu::Attach(HMENU menu) noexcept
{
    if (m_hMenu || !menu) return FALSE;
    m_hMenu = menu;
    m_owned = false;
    return TRUE;
}

HMENU CMenu::Detach() noexcept
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    m_owned = false;
    return menu;
}

BOOL CMenu::CreateMenu() noexcept
{
    if (m_hMenu) return FALSE;
    m_hMenu = ::CreateMenu();
    m_owned = m_hMenu != nullptr;
    return m_owned;
}

BOOL CMenu::CreatePopupMenu() noexcept
{
    if (m_hMenu) return FALSE;
    m_hMenu = ::CreatePopupMenu();
    m_owned = m_hMenu != nullptr;
    return m_owned;
}

BOOL CMenu::DestroyMenu() noexcept
{
    if (!m_hMenu) return FALSE;
    // The handle is cleared even when the Windows call fails; that call's result is what is
    // returned.
    const BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    m_owned = false;
    return ok;
}
