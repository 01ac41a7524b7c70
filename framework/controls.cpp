/*
 * Implements the out-of-line members of the control wrappers. Each Create passes its window class
 * to CreateEx with WS_CHILD always added to the caller's style. The other methods turn one or two
 * control messages into typed results. CComboBox also takes reflected owner-draw messages, so that
 * its own DrawItem and MeasureItem handle them.
 */
#include "framework/controls.h"

#include <algorithm>

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"EDIT", nullptr, style | WS_CHILD, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) noexcept
{
    // EM_SETSEL takes the start in wParam and the end in lParam. EM_SCROLLCARET then brings the
    // caret into view unless noScroll is set.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const noexcept
{
    DWORD s = 0;
    DWORD e = 0;
    // EM_GETSEL writes both positions into the two DWORDs, which are then narrowed to int.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"STATIC", text, style | WS_CHILD, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) noexcept
{
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

BOOL CButton::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"BUTTON", text, style | WS_CHILD, rect, parent, id);
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, TRACKBAR_CLASSW, nullptr, style | WS_CHILD, rect, parent, id);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) noexcept
{
    // The minimum is sent with redraw FALSE and only the maximum carries the caller's redraw flag,
    // so the control repaints at most once, after both bounds are in place.
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    SendMessage(TBM_SETRANGEMAX, redraw, maximum);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"COMBOBOX", nullptr, style | WS_CHILD, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const
{
    text.Empty();
    const int length = GetLBTextLen(index);
    // An invalid index (CB_ERR) or an empty item leaves text empty. The measured length excludes
    // the terminator, so the buffer below asks for one more.
    if (length == CB_ERR || length <= 0) return;
    const int copied = static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index),
                                                    reinterpret_cast<LPARAM>(text.GetBuffer(length + 1))));
    // The count is clamped to the measured length, so the string never claims more than GetBuffer
    // reserved. A failed copy yields an empty string.
    text.ReleaseBuffer(copied == CB_ERR ? 0 : std::clamp(copied, 0, length));
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Only owner-drawn combos handle the reflected draw and measure messages themselves; every
    // other message, and every message for other combos, goes to CWnd.
    const bool ownerDrawn = (GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    if (ownerDrawn && message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // Reports the message as handled with a TRUE result, so the parent does nothing more with
        // it.
        if (result) *result = TRUE;
        return TRUE;
    }
    if (ownerDrawn && message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        if (result) *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, PROGRESS_CLASSW, nullptr, style | WS_CHILD, rect, parent, id);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const noexcept
{
    PBRANGE range{};
    // PBM_GETRANGE fills the PBRANGE with both limits; its return value is not used here.
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}
