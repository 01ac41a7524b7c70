// The common controls as thin CWnd wrappers: each call is one message to the
// control. A derived class binds to a template control with DDX_Control or
// SubclassDlgItem and adds its own map; notifications its parent reflects
// arrive through HandleReflected rows (msgmap.h).
#pragma once
#include "framework/gdi.h"
#include "framework/msgmap.h"
#include "framework/wnd.h"

#include <commctrl.h>

// Wraps an EDIT control; each member sends one message to the control's window.
class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE) noexcept;
    void GetSel(int& start, int& end) const noexcept;
    // canUndo travels in wParam, so the replacement can be undone only when it is TRUE.
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) noexcept { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
    // Sends the same message as LimitText, but with an unsigned count.
    void SetLimitText(UINT maxChars) noexcept { SendMessage(EM_LIMITTEXT, maxChars); }
    // With the default of zero, EM_LIMITTEXT asks the control for its largest possible limit
    // rather than for zero characters.
    void LimitText(int maxChars = 0) noexcept { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxChars)); }
    UINT GetLimitText() const noexcept { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    // Returns nonzero when the control accepted the change.
    BOOL SetReadOnly(BOOL readOnly = TRUE) noexcept { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
    // Reads the edit control's modified flag, which typing sets and SetModify sets or clears.
    BOOL GetModify() const noexcept { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) noexcept { SendMessage(EM_SETMODIFY, modified); }
};

class CStatic : public CWnd {
public:
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // Returns the previous picture, which the caller now owns.
    HBITMAP SetBitmap(HBITMAP bitmap) noexcept;
    // Returns the current picture without handing over ownership, unlike SetBitmap.
    HBITMAP GetBitmap() const noexcept { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    // Returns the icon that was shown before.
    HICON SetIcon(HICON icon) noexcept { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
};

class CButton : public CWnd {
public:
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Returns one of the BST_ states; SetCheck takes the same values.
    int GetCheck() const noexcept { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) noexcept { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const noexcept { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL highlight) noexcept { SendMessage(BM_SETSTATE, highlight); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) noexcept { SendMessage(BM_SETSTYLE, style, redraw); }
    // Keeps only the low word of the window style, where the button's type and options live, and
    // drops the general WS_ bits in the high word.
    UINT GetButtonStyle() const noexcept { return GetStyle() & 0xFFFF; }
    // Returns the image the button showed before.
    HBITMAP SetBitmap(HBITMAP bitmap) noexcept
    {
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
};

// Wraps a trackbar control; positions and ranges are plain ints.
class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetPos() const noexcept { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // wParam TRUE makes the trackbar redraw at the new position.
    void SetPos(int pos) noexcept { SendMessage(TBM_SETPOS, TRUE, pos); }
    // Sets both bounds with two messages; see the implementation for how redraw is applied.
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE) noexcept;
    void SetRangeMin(int minimum, BOOL redraw = FALSE) noexcept { SendMessage(TBM_SETRANGEMIN, redraw, minimum); }
    void SetRangeMax(int maximum, BOOL redraw = FALSE) noexcept { SendMessage(TBM_SETRANGEMAX, redraw, maximum); }
    int GetRangeMin() const noexcept { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const noexcept { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    // Two separate queries, one for each bound.
    void GetRange(int& minimum, int& maximum) const noexcept { minimum = GetRangeMin(); maximum = GetRangeMax(); }
    // Both size setters return the size that was in force before.
    int SetLineSize(int size) noexcept { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
    int SetPageSize(int size) noexcept { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
    int GetLineSize() const noexcept { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
    int GetPageSize() const noexcept { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
    void SetTicFreq(int frequency) noexcept { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
    // The control fills the caller's RECT; the pointer must not be null.
    void GetThumbRect(LPRECT rect) const noexcept { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    void GetChannelRect(LPRECT rect) const noexcept { SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect)); }
};

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Returns the new item's index, or a negative error code when the add fails.
    int AddString(LPCWSTR text) noexcept { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // An index of -1 appends the item at the end, even in a sorted combo.
    int InsertString(int index, LPCWSTR text) noexcept
    {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    // Returns the number of items still in the list, or CB_ERR for a bad index.
    int DeleteString(UINT index) noexcept { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() noexcept { SendMessage(CB_RESETCONTENT); }
    int GetCount() const noexcept { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const noexcept { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // Passing -1 clears the selection.
    int SetCurSel(int index) noexcept { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetLBTextLen(int index) const noexcept { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
    void GetLBText(int index, CString& text) const;
    // The search begins after the item at start and wraps around; a start of -1 searches the whole
    // list.
    int FindStringExact(int start, LPCWSTR text) const noexcept
    {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    // Returns the per-item value stored earlier with SetItemData.
    DWORD_PTR GetItemData(int index) const noexcept { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) noexcept
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    int GetItemHeight(int index) const noexcept { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    int SetItemHeight(int index, UINT height) noexcept
    {
        return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height)));
    }
    BOOL GetDroppedState() const noexcept { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    void ShowDropDown(BOOL show = TRUE) noexcept { SendMessage(CB_SHOWDROPDOWN, show); }

    // An owner-drawn combo's items are drawn and measured by its own object
    // (the parent's WM_DRAWITEM / WM_MEASUREITEM are reflected here).
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    // Handles owner-draw messages that the parent reflects to this control.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Only binds to an existing list box; it has no Create of its own.
class CListBox : public CWnd {
public:
    int GetCount() const noexcept { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    // Returns LB_ERR when the index is out of range.
    int GetItemRect(int index, LPRECT rect) const noexcept
    {
        return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    int GetCurSel() const noexcept { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) noexcept { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
};

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Both limits are packed into a single LPARAM as 16-bit values, so SetRange(0, 100) sends
    // MAKELPARAM(0, 100). Limits outside the short range need SetRange32.
    void SetRange(short lower, short upper) noexcept { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) noexcept { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const noexcept;
    // Returns the position before the move.
    int SetPos(int pos) noexcept { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const noexcept { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int SetStep(int step) noexcept { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    // Advances by the increment set with SetStep and returns the previous position.
    int StepIt() noexcept { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// SB_CTL makes these calls address the scroll bar control itself, not a window's built-in bars.
class CScrollBar : public CWnd {
public:
    int GetScrollPos() const noexcept { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) noexcept { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
};
