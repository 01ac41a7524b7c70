// Message map rows. A class lists its handlers in a static constexpr table:
//
//   const MessageMap* CMyDlg::ClassMessageMap() noexcept
//   {
//       static constexpr MsgEntry rows[] = {
//           Handle<WM_TIMER, &CMyDlg::OnTimer>(),                  // cracked: void OnTimer(UINT_PTR)
//           HandleCommand<IDOK, &CMyDlg::OnOkButton>(),            // void () or void (UINT id)
//           HandleControlRange<BN_CLICKED, 1008, 1013, &CMyDlg::OnChannel>(),
//           HandleControlIds<BN_CLICKED, kLinkButtonIds, &CMyDlg::OnLink>(),
//           HandleMessage<WM_USER + 100, &CMyDlg::OnEditFocus>(),  // LRESULT (WPARAM, LPARAM)
//       };
//       static constexpr MessageMap map = MessageMap::Of<CDialogEx>(rows);
//       return &map;
//   }
//
// The derived class's rows come first, then its base's. wParam and lParam are
// cracked here, once, into the typed arguments below; a message without a
// cracker goes through HandleMessage.
#pragma once
#include "framework/gdi.h"
#include "framework/wnd.h"

#include <commctrl.h>

#include <type_traits>
#include <utility>

namespace kestra::fw::detail {

template <class> struct MemberFn;
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...)> { using Class = C; };
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...) noexcept> { using Class = C; };

template <auto Handler> using HandlerClass = typename MemberFn<decltype(Handler)>::Class;

template <class R> LRESULT ToResult(R value) noexcept
{
    if constexpr (std::is_pointer_v<R>) return reinterpret_cast<LRESULT>(value);
    else return static_cast<LRESULT>(value);
}

template <auto Handler, class... A> LRESULT Call(CWnd* self, A&&... args)
{
    auto* object = static_cast<HandlerClass<Handler>*>(self);
    using R = decltype((object->*Handler)(std::forward<A>(args)...));
    if constexpr (std::is_void_v<R>) {
        (object->*Handler)(std::forward<A>(args)...);
        return 0;
    } else {
        return ToResult((object->*Handler)(std::forward<A>(args)...));
    }
}

// Handlers of commands may take the control id (families of controls).
template <auto Handler> LRESULT CallWithId(CWnd* self, UINT id)
{
    if constexpr (std::is_invocable_v<decltype(Handler), HandlerClass<Handler>*, UINT>) return Call<Handler>(self, id);
    else return Call<Handler>(self);
}

template <class> inline constexpr bool kNoCracker = false;

// A lent context: what the handler selects stays selected for the drawing
// that follows (a control paints with the font chosen in WM_CTLCOLOR*).
struct LentDC : CDC {
    explicit LentDC(HDC dc) noexcept { m_hDC = dc; }
    ~LentDC() override { m_hDC = nullptr; }
};

template <UINT Message, auto Handler> LRESULT Cracked(CWnd* self, UINT message, WPARAM w, LPARAM l)
{
    if constexpr (Message == WM_PAINT || Message == WM_CLOSE || Message == WM_DESTROY || Message == WM_MOUSELEAVE
                  || Message == WM_QUERYDRAGICON || Message == WM_GETDLGCODE) {
        return Call<Handler>(self);
    } else if constexpr (Message == WM_TIMER) {
        return Call<Handler>(self, static_cast<UINT_PTR>(w));
    } else if constexpr (Message == WM_SIZE) {
        return Call<Handler>(self, static_cast<UINT>(w), static_cast<int>(static_cast<short>(LOWORD(l))),
                             static_cast<int>(static_cast<short>(HIWORD(l))));
    } else if constexpr (Message == WM_SYSCOMMAND) {
        return Call<Handler>(self, static_cast<UINT>(w), l);
    } else if constexpr (Message == WM_CTLCOLOR) {
        LentDC dc(reinterpret_cast<HDC>(w));
        return Call<Handler>(self, static_cast<CDC*>(&dc), CWnd::FromHandle(reinterpret_cast<HWND>(l)),
                             static_cast<UINT>(message - WM_CTLCOLORMSGBOX));
    } else if constexpr (Message == WM_DRAWITEM) {
        return Call<Handler>(self, static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));
    } else if constexpr (Message == WM_MEASUREITEM) {
        return Call<Handler>(self, static_cast<int>(w), reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
    } else if constexpr (Message == WM_NCHITTEST) {
        return Call<Handler>(self, CPoint::FromLParam(l));
    } else if constexpr (Message == WM_ERASEBKGND) {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(w));
        return Call<Handler>(self, &dc);
    } else if constexpr (Message == WM_HSCROLL || Message == WM_VSCROLL) {
        return Call<Handler>(self, static_cast<UINT>(LOWORD(w)), static_cast<UINT>(HIWORD(w)),
                             CWnd::FromHandle(reinterpret_cast<HWND>(l)));
    } else if constexpr (Message == WM_LBUTTONDOWN || Message == WM_LBUTTONUP || Message == WM_LBUTTONDBLCLK
                         || Message == WM_RBUTTONDOWN || Message == WM_RBUTTONUP || Message == WM_MOUSEMOVE) {
        return Call<Handler>(self, static_cast<UINT>(w), CPoint::FromLParam(l));
    } else if constexpr (Message == WM_MOUSEWHEEL) {
        return Call<Handler>(self, static_cast<UINT>(LOWORD(w)), static_cast<short>(HIWORD(w)),
                             CPoint::FromLParam(l));
    } else if constexpr (Message == WM_KEYDOWN || Message == WM_KEYUP || Message == WM_CHAR
                         || Message == WM_SYSKEYDOWN || Message == WM_SYSKEYUP) {
        return Call<Handler>(self, static_cast<UINT>(w), static_cast<UINT>(LOWORD(l)), static_cast<UINT>(HIWORD(l)));
    } else if constexpr (Message == WM_SETFOCUS || Message == WM_KILLFOCUS || Message == WM_CAPTURECHANGED) {
        return Call<Handler>(self, CWnd::FromHandle(reinterpret_cast<HWND>(Message == WM_CAPTURECHANGED ? l : w)));
    } else if constexpr (Message == WM_SHOWWINDOW) {
        return Call<Handler>(self, static_cast<BOOL>(w), static_cast<UINT>(l));
    } else if constexpr (Message == WM_CREATE) {
        return Call<Handler>(self, reinterpret_cast<LPCREATESTRUCTW>(l));
    } else if constexpr (Message == WM_SETCURSOR) {
        return Call<Handler>(self, CWnd::FromHandle(reinterpret_cast<HWND>(w)), static_cast<UINT>(LOWORD(l)),
                             static_cast<UINT>(HIWORD(l)));
    } else if constexpr (Message == WM_CONTEXTMENU) {
        return Call<Handler>(self, CWnd::FromHandle(reinterpret_cast<HWND>(w)), CPoint::FromLParam(l));
    } else {
        static_assert(kNoCracker<decltype(Handler)>, "no cracker for this message: map it with HandleMessage");
        return 0;
    }
}

// Reflected notifications, as the control's own object sees them.
template <UINT Message, auto Handler> LRESULT ReflectedCracked(CWnd* self, UINT message, WPARAM w, LPARAM l)
{
    if constexpr (Message == WM_DRAWITEM) {
        return Call<Handler>(self, reinterpret_cast<LPDRAWITEMSTRUCT>(l));
    } else if constexpr (Message == WM_MEASUREITEM) {
        return Call<Handler>(self, reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
    } else if constexpr (Message == WM_CTLCOLOR) {
        LentDC dc(reinterpret_cast<HDC>(w));
        return Call<Handler>(self, static_cast<CDC*>(&dc),
                             static_cast<UINT>(message - WM_REFLECT_BASE - WM_CTLCOLORMSGBOX));
    } else if constexpr (Message == WM_HSCROLL || Message == WM_VSCROLL) {
        return Call<Handler>(self, static_cast<UINT>(LOWORD(w)), static_cast<UINT>(HIWORD(w)));
    } else if constexpr (Message == WM_NOTIFY) {
        LRESULT result = 0;
        Call<Handler>(self, reinterpret_cast<NMHDR*>(l), &result);
        return result;
    } else {
        static_assert(kNoCracker<decltype(Handler)>, "this message is not reflected");
        return 0;
    }
}

template <auto Handler> LRESULT Raw(CWnd* self, UINT, WPARAM w, LPARAM l) { return Call<Handler>(self, w, l); }

template <auto Handler> LRESULT Command(CWnd* self, UINT, WPARAM w, LPARAM) { return CallWithId<Handler>(self, LOWORD(w)); }

template <auto Handler> LRESULT Notify(CWnd* self, UINT, WPARAM, LPARAM l)
{
    auto* header = reinterpret_cast<NMHDR*>(l);
    LRESULT result = 0;
    if constexpr (std::is_invocable_v<decltype(Handler), HandlerClass<Handler>*, UINT, NMHDR*, LRESULT*>)
        Call<Handler>(self, static_cast<UINT>(header->idFrom), header, &result);
    else
        Call<Handler>(self, header, &result);
    return result;
}

template <auto Handler> LRESULT ReflectedCommand(CWnd* self, UINT, WPARAM, LPARAM) { return Call<Handler>(self); }

template <const auto& Ids> bool InTable(UINT id)
{
    for (const auto& value : Ids)
        if (static_cast<UINT>(value) == id) return true;
    return false;
}

}  // namespace kestra::fw::detail

// A standard message, cracked (see Cracked above for each handler's arguments).
template <UINT Message, auto Handler> constexpr MsgEntry CWnd::Handle() noexcept
{
    return MsgEntry{Message, 0, 0, 0, nullptr, false, &kestra::fw::detail::Cracked<Message, Handler>};
}

// Any message, handler LRESULT (WPARAM, LPARAM): custom WM_USER + n messages.
template <UINT Message, auto Handler> constexpr MsgEntry CWnd::HandleMessage() noexcept
{
    return MsgEntry{Message, 0, 0, 0, nullptr, false, &kestra::fw::detail::Raw<Handler>};
}

// A menu command or a button's BN_CLICKED (notification code 0).
template <UINT Id, auto Handler> constexpr MsgEntry CWnd::HandleCommand() noexcept
{
    return MsgEntry{WM_COMMAND, 0, Id, Id, nullptr, false, &kestra::fw::detail::Command<Handler>};
}

template <UINT First, UINT Last, auto Handler> constexpr MsgEntry CWnd::HandleCommandRange() noexcept
{
    static_assert(First <= Last);
    return MsgEntry{WM_COMMAND, 0, First, Last, nullptr, false, &kestra::fw::detail::Command<Handler>};
}

// A control notification (EN_KILLFOCUS, CBN_SELCHANGE, BN_DOUBLECLICKED, ...).
template <UINT Code, UINT Id, auto Handler> constexpr MsgEntry CWnd::HandleControl() noexcept
{
    return MsgEntry{WM_COMMAND, Code, Id, Id, nullptr, false, &kestra::fw::detail::Command<Handler>};
}

template <UINT Code, UINT First, UINT Last, auto Handler> constexpr MsgEntry CWnd::HandleControlRange() noexcept
{
    static_assert(First <= Last);
    return MsgEntry{WM_COMMAND, Code, First, Last, nullptr, false, &kestra::fw::detail::Command<Handler>};
}

// A control notification from any id of a constexpr table (a family of controls).
template <UINT Code, const auto& Ids, auto Handler> constexpr MsgEntry CWnd::HandleControlIds() noexcept
{
    return MsgEntry{WM_COMMAND, Code, 0, 0, &kestra::fw::detail::InTable<Ids>, false,
                    &kestra::fw::detail::Command<Handler>};
}

// WM_NOTIFY by code and id range; handler void (NMHDR*, LRESULT*) or void (UINT id, NMHDR*, LRESULT*).
template <UINT Code, UINT First, UINT Last, auto Handler> constexpr MsgEntry CWnd::HandleNotifyRange() noexcept
{
    return MsgEntry{WM_NOTIFY, Code, First, Last, nullptr, false, &kestra::fw::detail::Notify<Handler>};
}

// In a control's own map: a notification its parent reflected to it.
// WM_DRAWITEM: void (LPDRAWITEMSTRUCT); WM_MEASUREITEM: void (LPMEASUREITEMSTRUCT);
// WM_CTLCOLOR: HBRUSH (CDC*, UINT kind), a null brush lets the parent decide;
// WM_HSCROLL / WM_VSCROLL: void (UINT code, UINT pos); WM_NOTIFY: void (NMHDR*, LRESULT*).
template <UINT Message, auto Handler> constexpr MsgEntry CWnd::HandleReflected() noexcept
{
    return MsgEntry{WM_REFLECT_BASE + Message, 0, 0, 0xFFFF, nullptr, Message == WM_CTLCOLOR,
                    &kestra::fw::detail::ReflectedCracked<Message, Handler>};
}

// In a control's own map: its own WM_COMMAND notification, handler void ().
template <UINT Code, auto Handler> constexpr MsgEntry CWnd::HandleReflectedControl() noexcept
{
    return MsgEntry{WM_REFLECT_BASE + WM_COMMAND, Code, 0, 0xFFFF, nullptr, false,
                    &kestra::fw::detail::ReflectedCommand<Handler>};
}
