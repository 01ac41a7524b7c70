/*
 * Binds window objects to Win32 windows by replacing each window's procedure with SubclassProc and
 * recording, in a process-wide table, the owning object and the procedure it replaced.
 * SubclassProc looks up the object for every message and calls WindowProc. WindowProc first offers
 * notifications to the child object they came from, then walks the class message maps through
 * their base links. CreateEx binds its window through a thread-local CBT hook before the first
 * message, and WM_NCDESTROY unbinds it. FromHandle gives the bound object or a cached plain
 * wrapper, and the dialog-item helpers share a sorted per-window id cache.
 */
#include "framework/wnd.h"

#include "framework/exception.h"
#include "framework/gdi.h"
#include "framework/guard.h"
#include "framework/menu.h"
#include "framework/app.h"
#include "framework/msgbox.h"
#include "framework/resources.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <exception>
#include <string>
#include <string_view>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Which object owns a window's messages, and the procedure to forward to
// once no object does. Kept in the process rather than as window properties:
// Wine answers every GetPropW from its server, some 40 microseconds, and every
// message of every subclassed window needs the lookup (a repaint of the main
// window's thousand controls makes tens of thousands of them).
class SubclassTable {
public:
    // Null both for windows never bound and for slots that only keep a forwarding procedure after
    // their object let go.
    CWnd* Object(HWND window)
    {
        std::lock_guard lock(m_mutex);
        const auto at = m_slots.find(window);
        return at == m_slots.end() ? nullptr : at->second.object;
    }
    // Registers the object unless another has the window; false when one has.
    bool ClaimObject(HWND window, CWnd* object)
    {
        std::lock_guard lock(m_mutex);
        // operator[] creates an empty slot for a new window; a second claim by the same object
        // succeeds.
        Slot& slot = m_slots[window];
        if (slot.object && slot.object != object)
            return false;
        slot.object = object;
        return true;
    }
    void ReleaseObject(HWND window, const CWnd* object)
    {
        std::lock_guard lock(m_mutex);
        const auto at = m_slots.find(window);
        // A release by an object that does not own the slot is ignored, so a stale object cannot
        // unbind whoever holds the window now.
        if (at == m_slots.end() || at->second.object != object)
            return;
        at->second.object = nullptr;
        // The slot survives while a procedure is kept, because SubclassProc must go on forwarding
        // for a window that was subclassed on top of it.
        if (!at->second.forwards)
            m_slots.erase(at);
    }
    // The procedure SubclassProc forwards to; null and false when none is kept.
    WNDPROC OldProc(HWND window, bool* kept = nullptr)
    {
        std::lock_guard lock(m_mutex);
        const auto at = m_slots.find(window);
        // A slot whose forwards flag is false counts as keeping nothing, even while it still
        // records an object.
        const bool found = at != m_slots.end() && at->second.forwards;
        if (kept)
            *kept = found;
        return found ? at->second.oldProc : nullptr;
    }
    void SetOldProc(HWND window, WNDPROC proc)
    {
        std::lock_guard lock(m_mutex);
        Slot& slot = m_slots[window];
        slot.oldProc = proc;
        // The forwards flag, not a non-null procedure, marks a procedure as kept; a null previous
        // procedure gives kept true and a null result.
        slot.forwards = true;
    }
    void ForgetOldProc(HWND window)
    {
        std::lock_guard lock(m_mutex);
        const auto at = m_slots.find(window);
        if (at == m_slots.end())
            return;
        at->second.forwards = false;
        at->second.oldProc = nullptr;
        // The slot is erased only once neither its object nor its forwarding pair is in use,
        // mirroring ReleaseObject.
        if (!at->second.object)
            m_slots.erase(at);
    }

private:
    // The object and the forwarding pair are set and cleared independently; a slot exists while
    // either is in use.
    struct Slot {
        CWnd* object = nullptr;
        WNDPROC oldProc = nullptr;
        bool forwards = false;
    };
    std::mutex m_mutex;
    std::unordered_map<HWND, Slot> m_slots;
};

SubclassTable& Subclassed()
{
    static SubclassTable* table = new SubclassTable();  // outlives every static window object
    return *table;
}

// Plain wrappers handed out by FromHandle for windows without an object. One
// per window for as long as the window lives; entries of destroyed windows
// are dropped whenever the table has doubled since the last sweep.
class TemporaryWindows {
public:
    // The wrapper is created and attached on the first request for a handle; later requests return
    // the same pointer until a sweep finds the window gone.
    CWnd* Get(HWND window)
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_wrappers[window];
        if (!slot) {
            slot = std::make_unique<CWnd>();
            slot->Attach(window);
            // A sweep runs only when a new entry brings the table to its threshold.
            if (m_wrappers.size() >= m_sweepAt) Sweep(window);
        }
        return slot.get();
    }

private:
    void Sweep(HWND keep)
    {
        // The handle just added is kept even if IsWindow fails for it. Wrappers of destroyed
        // windows are deleted here, so a FromHandle pointer is only good while its window lives.
        std::erase_if(m_wrappers, [keep](const auto& entry) { return entry.first != keep && !::IsWindow(entry.first); });
        // With the threshold at 256, if 100 entries survive the sweep the next is due at 256 (the
        // larger of 256 and 200); if 200 survive, at 400.
        m_sweepAt = std::max<size_t>(256, m_wrappers.size() * 2);
    }
    std::mutex m_mutex;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> m_wrappers;
    size_t m_sweepAt = 256;
};

TemporaryWindows& Temporaries()
{
    static TemporaryWindows* table = new TemporaryWindows();  // outlives every static window object
    return *table;
}

// A row's idMatch predicate, when set, replaces the inclusive range from idFirst to idLast.
bool IdMatches(const MsgEntry& row, UINT id)
{
    return row.idMatch ? row.idMatch(id) : (id >= row.idFirst && id <= row.idLast);
}

bool Matches(const MsgEntry& row, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Reflected messages arrive as WM_REFLECT_BASE plus the original message, below
    // WM_REFLECT_BASE + WM_USER. The WM_COMMAND and WM_NOTIFY checks below use the original in
    // base.
    const bool reflected = message >= WM_REFLECT_BASE && message < WM_REFLECT_BASE + WM_USER;
    const UINT base = reflected ? message - WM_REFLECT_BASE : message;
    const UINT offset = reflected ? WM_REFLECT_BASE : 0;
    if (row.message != message) {
        // A WM_CTLCOLOR row, with the same reflection offset, catches each specific colour message
        // from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC.
        const bool anyColour = row.message == offset + WM_CTLCOLOR && base >= WM_CTLCOLORMSGBOX && base <= WM_CTLCOLORSTATIC;
        if (!anyColour) return false;
    }
    if (base == WM_COMMAND) {
        // Command rows match the notification code in wParam's high word. A reflected command
        // skips the id test, since the control receiving it is the sender.
        if (HIWORD(wParam) != row.code) return false;
        return reflected || IdMatches(row, LOWORD(wParam));
    }
    if (base == WM_NOTIFY) {
        // A reflected notification matches any row for the message, without checking the code or
        // the id.
        if (reflected) return true;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Direct notifications are matched on the NMHDR's code and idFrom; a null lParam matches
        // no row.
        return header && header->code == row.code && IdMatches(row, static_cast<UINT>(header->idFrom));
    }
    // Every other message matches on its number alone.
    return true;
}

}  // namespace

// Creation: a thread-local CBT hook hands the new window to its object before
// the window's first message, so WM_NCCREATE and WM_CREATE reach the map.
struct WindowCreationHook {
    // Set by CreateEx only around its CreateWindowExW call. It is per thread, so windows created
    // on other threads are never claimed.
    static thread_local CWnd* pending;
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND && pending) {
            CWnd* object = pending;
            // Cleared before binding, so windows created later within the same call, such as
            // children made in WM_CREATE, are not handed to this object.
            pending = nullptr;
            object->SubclassWindow(reinterpret_cast<HWND>(wParam));
            // Marks the window as the object's own, so the destructor destroys it.
            object->m_createdHere = true;
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
};
thread_local CWnd* WindowCreationHook::pending = nullptr;

CWnd::~CWnd()
{
    if (!m_hWnd) return;
    // Only windows made through CreateEx are destroyed here; a window that was merely subclassed
    // or attached is left alive.
    if (m_createdHere && ::IsWindow(m_hWnd)) {
        ::DestroyWindow(m_hWnd);  // detaches through WM_NCDESTROY
    }
    // WM_NCDESTROY normally clears m_hWnd through SubclassProc. If that did not happen, the handle
    // is still set and is let go here.
    if (m_hWnd) {
        // An attached-only object has no procedure to restore and just drops the handle.
        if (m_oldProc) UnsubclassWindow();
        m_hWnd = nullptr;
    }
}

// The bound object takes precedence; otherwise the cached wrapper is returned, which is not in the
// subclass table and receives no messages.
CWnd* CWnd::FromHandle(HWND window)
{
    if (!window) return nullptr;
    if (CWnd* object = FromHandlePermanent(window)) return object;
    return Temporaries().Get(window);
}

CWnd* CWnd::FromHandlePermanent(HWND window) noexcept
{
    return window ? Subclassed().Object(window) : nullptr;
}

BOOL CWnd::Attach(HWND window) noexcept
{
    // Attach stores only the handle: no procedure is replaced and nothing is registered, so
    // FromHandlePermanent will not find the object.
    if (m_hWnd || !window) return FALSE;
    m_hWnd = window;
    ForgetItems();
    return TRUE;
}

HWND CWnd::Detach() noexcept
{
    // A subclassed object restores the window's procedure through UnsubclassWindow; an attached
    // one just drops the handle.
    if (m_oldProc) return UnsubclassWindow();
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    ForgetItems();
    return window;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    if (m_hWnd || !window || !::IsWindow(window)) return FALSE;
    // Claiming first refuses a window bound to another object before its procedure is touched.
    if (!Subclassed().ClaimObject(window, this)) return FALSE;  // another object has it
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
    if (previous == &CWnd::SubclassProc) {
        // Left behind by an object that could not restore it: keep its chain.
        previous = Subclassed().OldProc(window);
    }
    // The object's copy serves DefWindowProc, and the table's copy serves SubclassProc after the
    // object has let go.
    m_oldProc = previous;
    Subclassed().SetOldProc(window, previous);
    m_hWnd = window;
    ForgetItems();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent) return FALSE;
    // A missing id gives a null handle, which SubclassWindow refuses.
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() noexcept
{
    HWND window = m_hWnd;
    if (!window) return nullptr;
    if (::IsWindow(window)) {
        const auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
        // The previous procedure is put back only while SubclassProc is still the window's
        // procedure and one was kept.
        if (current == &CWnd::SubclassProc && m_oldProc) {
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
            Subclassed().ForgetOldProc(window);
        }
        // Otherwise someone subclassed on top of us: SubclassProc stays in
        // their chain and forwards through the kept procedure.
    } else {
        // Its handle may be given out again.
        Subclassed().ForgetOldProc(window);
    }
    // The object is released while a kept forwarding entry stays, so a chain that still runs
    // through SubclassProc keeps working.
    Subclassed().ReleaseObject(window, this);
    m_oldProc = nullptr;
    m_hWnd = nullptr;
    ForgetItems();
    // Cleared so that a later binding of this object does not inherit ownership of a window.
    m_createdHere = false;
    return window;
}

void CWnd::DetachAfterLastMessage() noexcept
{
    // The object is unbound before PostNcDestroy, so anything PostNcDestroy does to the object,
    // deleting it included, leaves no table entry pointing at it.
    UnsubclassWindow();
    PostNcDestroy();
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* self = Subclassed().Object(window);
    if (!self) {
        auto previous = Subclassed().OldProc(window);
        // The kept procedure is read before the slot is cleared, because the handle value may be
        // reused after WM_NCDESTROY.
        if (message == WM_NCDESTROY) Subclassed().ForgetOldProc(window);
        return previous ? ::CallWindowProcW(previous, window, message, wParam, lParam)
                        : ::DefWindowProcW(window, message, wParam, lParam);
    }
    const MSG saved = self->m_currentMsg;
    // The previous message is saved because handlers may send messages to the same window
    // re-entrantly; Default() must see the message of its own depth.
    self->m_currentMsg = MSG{window, message, wParam, lParam, 0, {}};
    // A failed handler leaves the message to Windows' default processing: 0
    // is the wrong answer for many (WM_NCHITTEST, WM_NCCREATE, WM_PAINT).
    const LRESULT result = kestra::fw::GuardedOr([&] { return self->WindowProc(message, wParam, lParam); },
                                                 [&] { return self->DefWindowProc(message, wParam, lParam); });
    // m_currentMsg is not restored after WM_NCDESTROY, because the object may no longer exist once
    // PostNcDestroy has run.
    if (message == WM_NCDESTROY) {
        self->DetachAfterLastMessage();  // the window's last message: the object lets go
        Subclassed().ForgetOldProc(window);  // and nothing is left to forward to
        return result;
    }
    self->m_currentMsg = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The child object named by the message gets first refusal as WM_REFLECT_BASE plus the
    // message. The parent's own map sees the message only if the child declines, and a window
    // never reflects to itself.
    if (CWnd* child = ReflectionTarget(message, wParam, lParam);
        child && child != this && child->OnChildNotify(message, wParam, lParam, &result)) {
        return result;
    }
    if (OnWndMsg(message, wParam, lParam, &result)) return result;
    // Messages no map handles go to the replaced procedure, so controls keep their class
    // behaviour.
    return DefWindowProc(message, wParam, lParam);
}

// Only controls with a bound object are returned, so plain controls have nothing reflected to
// them.
CWnd* CWnd::ReflectionTarget(UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        if (lParam) child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        // Owner-draw menu items have no control window, so their messages are never reflected.
        if (lParam && reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlType != ODT_MENU)
            child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_MEASUREITEM:
        if (lParam && reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlType != ODT_MENU)
            child = ::GetDlgItem(m_hWnd, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
        break;
    default:
        // The colour messages carry the control's handle in lParam.
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) child = reinterpret_cast<HWND>(lParam);
        break;
    }
    return FromHandlePermanent(child);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Within each map the first matching row wins, and the derived map is searched before its
    // base, so a derived row hides a base row for the same message.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (std::size_t i = 0; i < map->count; ++i) {
            const MsgEntry& row = map->entries[i];
            if (!Matches(row, message, wParam, lParam)) continue;
            const LRESULT r = row.thunk(this, message, wParam, lParam);
            // A nullDeclines row that returns 0 ends the search with FALSE: base maps are not
            // tried, and the caller falls back to the default procedure.
            if (row.nullDeclines && r == 0) return FALSE;
            if (result) *result = r;
            return TRUE;
        }
    }
    return FALSE;
}

const MessageMap* CWnd::ClassMessageMap() noexcept
{
    // The root map has no entries and no base, and so ends every walk.
    static constexpr MessageMap map{nullptr, nullptr, 0};
    return &map;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // After unsubclassing, m_oldProc is null and DefWindowProcW is used.
    if (m_oldProc) return ::CallWindowProcW(m_oldProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Uses the message SubclassProc is dispatching to this object, so it is meaningful only inside
    // a handler.
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND window = msg->hwnd; window;) {
        // The walk climbs from the message's window through its parents and ends after stop or
        // after the first window without WS_CHILD, so the owners of popups are never visited.
        const bool top = window == stop || !(::GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
        // The parent is taken before the object's PreTranslateMessage runs, so the walk does not
        // depend on the window after that call.
        HWND next = top ? nullptr : ::GetParent(window);
        // Only bound objects are asked, and the first that returns TRUE consumes the message.
        if (CWnd* object = FromHandlePermanent(window); object && object->PreTranslateMessage(msg)) return TRUE;
        window = next;
    }
    return FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    // The id travels as the HMENU argument, which is how Windows takes a child window's id.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd) return FALSE;
    // The hook is set for this call and this thread only. If it cannot be set, the window is
    // created unbound, and CreateEx returns FALSE because m_hWnd never matches it.
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, &WindowCreationHook::Proc, nullptr, ::GetCurrentThreadId());
    WindowCreationHook::pending = this;
    HWND window = ::CreateWindowExW(exStyle, className, windowName, style, x, y, w, h, parent, idOrMenu,
                                    AfxGetInstanceHandle(), param);
    // Cleared in case the hook never saw HCBT_CREATEWND, so a later window on this thread is not
    // taken.
    WindowCreationHook::pending = nullptr;
    if (hook) ::UnhookWindowsHookEx(hook);
    if (!window) {
        // If destroying the half-made window did not already unbind the object, it is unbound
        // here; since the handle is no longer a window, its table entries are dropped.
        if (m_hWnd) UnsubclassWindow();
        return FALSE;
    }
    // TRUE only when the hook bound this very window.
    return m_hWnd == window;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is always added.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // For a bound window, destruction clears m_hWnd through WM_NCDESTROY.
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const noexcept
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const noexcept
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const noexcept
{
    HWND item = GetDlgItemHandle(id);
    // A missing item gives 0 and no message is sent.
    return item ? ::SendMessageW(item, message, wParam, lParam) : 0;
}

namespace {

using ItemHandles = std::vector<std::pair<int, HWND>>;

// A binary search over the id-sorted list. It gives the first entry whose id is not below the one
// wanted, which is also where a new entry belongs.
ItemHandles::iterator FindItem(ItemHandles& items, int id)
{
    return std::lower_bound(items.begin(), items.end(), id,
                            [](const std::pair<int, HWND>& e, int wanted) { return e.first < wanted; });
}

}  // namespace

HWND CWnd::GetDlgItemHandle(int id) const noexcept
{
    if (!m_hWnd)
        return nullptr;
    // The list belongs to the window's own thread; elsewhere, ask Windows.
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId())
        return ::GetDlgItem(m_hWnd, id);
    try {
        if (!m_itemsListed) {
            // One pass over the children in place of one search per id; the
            // first of two children with one id is the one ::GetDlgItem finds.
            m_itemsListed = true;
            for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                m_itemHandles.emplace_back(::GetDlgCtrlID(child), child);
            // Sorting by id alone is what makes FindItem's binary search valid.
            std::stable_sort(m_itemHandles.begin(), m_itemHandles.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            m_itemHandles.erase(std::unique(m_itemHandles.begin(), m_itemHandles.end(),
                                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                                m_itemHandles.end());
        }
        const auto at = FindItem(m_itemHandles, id);
        if (at != m_itemHandles.end() && at->first == id) {
            HWND kept = at->second;
            // A cached handle is trusted only while it is still a window, still has this id and is
            // still a direct child; a destroyed handle reused by another window fails these
            // checks.
            if (::IsWindow(kept) && ::GetDlgCtrlID(kept) == id && ::GetAncestor(kept, GA_PARENT) == m_hWnd)
                return kept;
            m_itemHandles.erase(at);
        }
        // Made since, or never there.
        HWND found = ::GetDlgItem(m_hWnd, id);
        if (found)
            m_itemHandles.insert(FindItem(m_itemHandles, id), {id, found});
        return found;
    } catch (const std::bad_alloc&) {
        // If listing stopped part-way, ids missing from the list still fall through to
        // ::GetDlgItem on later calls.
        return ::GetDlgItem(m_hWnd, id);
    }
}

// The children found belong to the window the object had; another gets its own.
void CWnd::ForgetItems() noexcept
{
    m_itemHandles.clear();
    m_itemsListed = false;
}

// A temporary wrapper is returned when the item has no bound object, and null when there is no
// such item.
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(GetDlgItemHandle(id)); }

void CWnd::SetDlgItemText(int id, LPCWSTR text) noexcept
{
    if (HWND item = GetDlgItemHandle(id))
        ::SetWindowTextW(item, text ? text : L"");
}

namespace {

// A number as ::SetDlgItemInt writes it.
struct ItemInt {
    // Sixteen characters hold the longest 32-bit value: -2147483648 is 11 characters plus the
    // terminator.
    wchar_t text[16];
    ItemInt(UINT value, bool isSigned)
    {
        // Signed output reinterprets the bits, so 0xFFFFFFFF prints as -1.
        if (isSigned)
            ::swprintf(text, 16, L"%d", static_cast<int>(value));
        else
            ::swprintf(text, 16, L"%u", value);
    }
};

}  // namespace

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) noexcept { SetDlgItemText(id, ItemInt(value, isSigned).text); }

void CWnd::CheckDlgButton(int id, UINT state) noexcept
{
    if (HWND item = GetDlgItemHandle(id))
        ::SendMessageW(item, BM_SETCHECK, state, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const noexcept
{
    HWND item = GetDlgItemHandle(id);
    // An absent button reads as 0, unchecked.
    return item ? static_cast<UINT>(::SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// GA_ROOT climbs through parents only, not owners.
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
// The result is the window that had focus before, possibly a temporary wrapper or null.
CWnd* CWnd::SetFocus() noexcept { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetCapture() noexcept { return FromHandle(::SetCapture(m_hWnd)); }

void CWnd::GetWindowText(CString& text) const { text = GetWindowText(); }

CString CWnd::GetWindowText() const
{
    CString text;
    const int length = ::GetWindowTextLengthW(m_hWnd);
    if (length > 0) {
        // The buffer holds the length plus the terminator. The text is cut at the count actually
        // copied, since the text can change between the two calls, and a failed copy leaves it
        // empty.
        const int copied = ::GetWindowTextW(m_hWnd, text.GetBuffer(length + 1), length + 1);
        text.ReleaseBuffer(copied > 0 ? copied : 0);
    }
    return text;
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND item = GetDlgItemHandle(id);
    // Emptied first, so a missing item gives an empty string and a length of 0.
    text.Empty();
    if (item) FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

// Returns whether it wrote, so unchanged text causes no WM_SETTEXT. A null window writes nothing
// and returns false.
bool SetWindowTextIfChanged(HWND window, LPCWSTR text)
{
    if (!window)
        return false;
    const std::wstring_view wanted(text ? text : L"");
    // The text is read only when the lengths agree: shown "abc" against wanted "abd" is read and
    // compared, while "ab" differs in length and is written without being read.
    if (::GetWindowTextLengthW(window) == static_cast<int>(wanted.size())) {
        std::wstring shown(wanted.size() + 1, L'\0');
        const int n = ::GetWindowTextW(window, shown.data(), static_cast<int>(shown.size()));
        if (std::wstring_view(shown.data(), static_cast<size_t>(n)) == wanted)
            return false;
    }
    ::SetWindowTextW(window, text ? text : L"");
    return true;
}

bool CWnd::SetDlgItemTextIfChanged(int id, LPCWSTR text) { return SetWindowTextIfChanged(GetDlgItemHandle(id), text); }

// Always formatted unsigned, unlike SetDlgItemInt.
bool CWnd::SetDlgItemIntIfChanged(int id, UINT value) { return SetDlgItemTextIfChanged(id, ItemInt(value, false).text); }

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const noexcept
{
    // Unlike the other item helpers, this goes straight to Windows rather than through the id
    // cache.
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::ScreenToClient(LPRECT rect) const noexcept
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ClientToScreen(LPRECT rect) const noexcept
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) noexcept
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int w, int h, UINT flags) noexcept
{
    // A null insertAfter passes null, the value of HWND_TOP; with SWP_NOZORDER it is ignored.
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, w, h, flags);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const noexcept
{
    // Windows requires the length to be set before the call.
    placement->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_hWnd, placement);
}

namespace {
BOOL ChangeStyleBits(HWND window, int index, DWORD remove, DWORD add, UINT swpFlags) noexcept
{
    const auto style = static_cast<DWORD>(::GetWindowLongW(window, index));
    // Bits are removed before they are added, so a bit named in both ends up set.
    const DWORD changed = (style & ~remove) | add;
    // Nothing changes, so the window is left untouched and FALSE is returned.
    if (changed == style) return FALSE;
    ::SetWindowLongW(window, index, static_cast<LONG>(changed));
    // Flags such as SWP_FRAMECHANGED make Windows apply the new style, while the position, size,
    // z-order and activation stay as they are.
    if (swpFlags) {
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    }
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) noexcept
{
    return ChangeStyleBits(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) noexcept
{
    return ChangeStyleBits(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, HRGN region, UINT flags) noexcept
{
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

void CWnd::SetFont(CFont* font, BOOL redraw) noexcept
{
    // A null font passes a null handle, which returns the control to the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) noexcept
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) const
{
    // A null caption is replaced by the application name.
    return kestra::fw::ShowMessageBox(m_hWnd, text, caption ? caption : AfxGetAppName(), type, 0);
}

void CWnd::DoDataExchange(CDataExchange*) {}

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::mutex mutex;
    static std::unordered_map<std::wstring, bool>* registered = new std::unordered_map<std::wstring, bool>();
    // One class is registered for each distinct combination of style, cursor, brush and icon,
    // named from those values.
    CString name;
    name.Format(L"Kestra:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor), static_cast<void*>(background),
                static_cast<void*>(icon));
    std::lock_guard lock(mutex);
    auto [it, inserted] = registered->try_emplace(name.str(), false);
    if (inserted) {
        WNDCLASSW wc{};
        wc.style = classStyle;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        // The name points into the map's key, which stays valid because unordered_map never moves
        // its elements.
        wc.lpszClassName = it->first.c_str();
        // A class already registered under this name counts as success. A failure is remembered
        // too, so later calls with the same values return null without retrying.
        it->second = ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return it->second ? it->first.c_str() : nullptr;
}
