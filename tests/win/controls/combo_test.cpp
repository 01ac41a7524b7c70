// The skinned combo box under Wine: its face with and without a selection,
// the pressed drop button, the hovered list entry, the entries kept in step
// with the native list, and a text too long for the face.
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "host.h"

namespace {

// The colours differ from one another and from every entry colour, so counting pixels of one
// colour tells fill, border and hover apart.
constexpr COLORREF FILL = RGB(10, 20, 30);
constexpr COLORREF BORDER = RGB(200, 200, 200);
constexpr COLORREF HOVER = RGB(0, 0, 160);
constexpr int FONT_HEIGHT = 16;
constexpr const wchar_t* FONT_FACE = L"Tahoma";
constexpr int ITEM_HEIGHT = 20;

// Each entry has its own text colour, so a test can find where an entry is drawn by looking for
// its colour.
struct Entry {
    const wchar_t* text;
    COLORREF colour;
};
constexpr Entry ALPHA{L"Alpha", RGB(255, 255, 255)};
constexpr Entry BETA{L"Beta", RGB(255, 200, 0)};
constexpr Entry GAMMA{L"Gamma", RGB(0, 200, 0)};
constexpr Entry ZERO{L"Zero", RGB(200, 0, 200)};
constexpr Entry TAIL{L"Tail", RGB(0, 200, 255)};

struct Combo {
    host::Dialog dialog;
    CMyComboBox& box = dialog.combo;
    // The default is three entries with button pictures. A test passes images false to see the
    // face without them.
    explicit Combo(std::initializer_list<Entry> entries = {ALPHA, BETA, GAMMA}, bool images = true)
    {
        REQUIRE(dialog.Create(IDD_HOST));
        // In the hosts' order: font, button pictures, colours, entries, then
        // the native item heights.
        box.SetItemFont(FONT_HEIGHT, FONT_FACE);
        if (images)
            box.SetButtonImages(IDP_BUTTON_PRESSED, IDP_BUTTON);
        box.SetColors(0, 0, HOVER, FILL, BORDER);
        for (const Entry& e : entries)
            box.AddItem(e.text, 0, e.colour);
        // By the usual combo box rule, index -1 sets the height of the face (selection field) and
        // 0 the height of the list items.
        box.SetItemHeight(-1, ITEM_HEIGHT);
        box.SetItemHeight(0, ITEM_HEIGHT);
        // Creation and setup messages are handled here, before any test captures pixels.
        host::Pump();
    }
    // The face is repainted at once and all queued messages are handled, so the capture shows the
    // current state.
    host::Picture Face()
    {
        box.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        host::Pump();
        return host::Capture(box.GetSafeHwnd());
    }
    // hwndList is the drop-down list box, a separate window from the face.
    HWND List() const
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        ::GetComboBoxInfo(box.GetSafeHwnd(), &info);
        return info.hwndList;
    }
};

// The button picture occupies the right 22 pixels, inside the one-pixel border rows. For a 120 by
// 24 face this is (98, 1, 120, 23).
CRect ButtonImageArea(const host::Picture& p) { return CRect(p.width - 22, 1, p.width, p.height - 1); }

CRect ItemRect(HWND list, int i)
{
    // LB_GETITEMRECT gives the rectangle in the list's client coordinates, which match the pixels
    // that Capture returns.
    CRect r;
    ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(static_cast<RECT*>(&r)));
    return r;
}

}  // namespace

TEST_CASE("With no entry selected the face is the bordered, filled box alone")
{
    Combo combo;
    REQUIRE(combo.box.GetCurSel() == -1);
    const host::Picture p = combo.Face();
    const CRect inside(1, 1, p.width - 1, p.height - 1);
    // Every pixel inside the border must be fill, so any drawn text or arrow would fail the check.
    CHECK(p.Count(inside, FILL) == inside.Width() * inside.Height());
    // A one-pixel frame around w by h pixels has 2(w+h)-4 pixels because each corner is counted
    // once. For 100 by 20 that is 236.
    CHECK(p.Count(BORDER) == 2 * (p.width + p.height) - 4);
}

TEST_CASE("The drop button shows the pressed picture from press to release on the face")
{
    Combo combo;
    combo.box.SetCurSel(0);
    host::Picture p = combo.Face();
    const CRect button = ButtonImageArea(p);
    const int area = button.Width() * button.Height();
    CHECK(p.Count(button, BUTTON_COLOUR) == area);
    // One pixel in from the top and the bottom: the border shows there.
    CHECK(p.Count(CRect(button.left, 0, button.right, 1), BORDER) == button.Width());
    CHECK(p.Count(CRect(button.left, p.height - 1, button.right, p.height), BORDER) == button.Width());

    // Ten pixels in from the right edge at mid-height lies inside the 22-pixel button area.
    const LPARAM at = MAKELPARAM(p.width - 10, p.height / 2);
    // The press and release go straight to the control, without real mouse input, so the capture
    // between them shows the pressed state.
    combo.box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    host::Pump();
    p = host::Capture(combo.box.GetSafeHwnd());
    CHECK(p.Count(button, BUTTON_PRESSED_COLOUR) == area);
    combo.box.SendMessage(WM_LBUTTONUP, 0, at);
    host::Pump();
    p = host::Capture(combo.box.GetSafeHwnd());
    CHECK(p.Count(button, BUTTON_COLOUR) == area);
    // This leaves no list open for the next test.
    combo.box.ShowDropDown(FALSE);
}

TEST_CASE("Without its button pictures the face draws the system's drop arrow")
{
    Combo combo({ALPHA}, false);
    combo.box.SetButtonImages(IDP_BUTTON_PRESSED, 999);  // one picture missing: neither is used
    combo.box.SetCurSel(0);
    const host::Picture p = combo.Face();
    const CRect button = ButtonImageArea(p);
    CHECK(p.Count(button, BUTTON_COLOUR) == 0);
    CHECK(p.Count(button, BUTTON_PRESSED_COLOUR) == 0);
    // Fill covering less than half of the area shows that something other than fill, the arrow, is
    // drawn there.
    CHECK(p.Count(button, FILL) < button.Width() * button.Height() / 2);
}

TEST_CASE("Entries inserted and removed stay in step with the native list, on the face and in the list")
{
    Combo combo;
    CMyComboBox& box = combo.box;
    // Traced: Alpha, Beta, Gamma becomes Zero, Alpha, Beta, Gamma; removing 1 gives Zero, Beta,
    // Gamma; inserting at -1 appends Tail. The out-of-range calls below leave Zero, Beta, Gamma,
    // Tail.
    box.InsertItem(0, ZERO.text, 0, ZERO.colour);
    box.RemoveItem(1);
    box.InsertItem(-1, TAIL.text, 0, TAIL.colour);
    // Outside the list: neither side changes.
    box.InsertItem(9, L"Nine", 0, RGB(1, 1, 1));
    box.InsertItem(-2, L"Minus", 0, RGB(1, 1, 1));
    box.RemoveItem(9);
    box.RemoveItem(-1);
    const std::vector<Entry> expected = {ZERO, BETA, GAMMA, TAIL};
    REQUIRE(box.GetCount() == static_cast<int>(expected.size()));

    // Each entry's colour may appear only in that entry's area, so a stale or shifted entry on
    // either side shows up as a colour in the wrong place.
    const auto onlyColour = [&](const host::Picture& p, const CRect& r, size_t i) {
        for (size_t j = 0; j < expected.size(); ++j) {
            CAPTURE(j);
            if (j == i)
                CHECK(p.Count(r, expected[j].colour) > 0);
            else
                CHECK(p.Count(r, expected[j].colour) == 0);
        }
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        CAPTURE(i);
        CString text;
        // GetLBText reads the native list, and the face colour reflects the control's own entries,
        // so checking both shows that the two agree.
        box.GetLBText(static_cast<int>(i), text);
        CHECK(text == CString(expected[i].text));
        box.SetCurSel(static_cast<int>(i));
        const host::Picture face = combo.Face();
        onlyColour(face, CRect(0, 0, face.width, face.height), i);
    }

    box.ShowDropDown(TRUE);
    host::Pump();
    const HWND list = combo.List();
    const host::Picture shown = host::Capture(list);
    for (size_t i = 0; i < expected.size(); ++i) {
        CAPTURE(i);
        onlyColour(shown, ItemRect(list, static_cast<int>(i)), i);
    }
    box.ShowDropDown(FALSE);
}

TEST_CASE("Moving down the open list highlights each entry in turn, repainting the old and the new one")
{
    Combo combo;
    combo.box.ShowDropDown(TRUE);
    host::Pump();
    const HWND list = combo.List();
    REQUIRE(::IsWindowVisible(list));
    struct Step {
        int entry;
        int repaintFrom, repaintTo;  // entries whose rectangles make the repainted area; -1: none
    };
    // Hovering entry 0 repaints entry 0; moving to 1 repaints the union of 0 and 1; moving to 2
    // repaints 1 and 2; staying on 2 repaints nothing.
    const Step steps[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 2}, {2, -1, -1}};
    for (const Step& s : steps) {
        CAPTURE(s.entry);
        CPoint centre = ItemRect(list, s.entry).CenterPoint();
        ::ClientToScreen(list, &centre);
        ::SetCursorPos(centre.x, centre.y);
        ::ValidateRect(list, nullptr);
        // What the list sends whenever it paints.
        HDC dc = ::GetDC(list);
        combo.box.SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
        ::ReleaseDC(list, dc);
        CRect repaint;
        // FALSE asks only for the rectangle, without erasing the background.
        const bool any = ::GetUpdateRect(list, &repaint, FALSE) != FALSE;
        if (s.repaintFrom < 0) {
            CHECK_FALSE(any);
        } else {
            CRect expected;
            expected.UnionRect(ItemRect(list, s.repaintFrom), ItemRect(list, s.repaintTo));
            CHECK(repaint == expected);
        }
        ::UpdateWindow(list);
        host::Pump();
        const host::Picture p = host::Capture(list);
        for (int i = 0; i < 3; ++i) {
            CAPTURE(i);
            const CRect r = ItemRect(list, i);
            // x = 2 at an item's centre row falls on background rather than text, so it shows the
            // hover colour for the hovered entry and fill for the others.
            CHECK(p.At(2, r.CenterPoint().y) == (i == s.entry ? HOVER : FILL));
        }
    }
    host::SaveScreenshot(list, "combo_list.png");
    combo.box.ShowDropDown(FALSE);
}

TEST_CASE("A text wider than the face ends in its ellipsis at the right edge, under the drop button")
{
    const Entry longEntry{L"A text far too long for this small face", RGB(255, 255, 255)};
    Combo combo({longEntry});
    combo.box.SetCurSel(0);
    const host::Picture face = combo.Face();
    host::SaveScreenshot(combo.dialog.GetSafeHwnd(), "combo_face.png");

    // The text as it should look: fitted from x 5 to the right edge.
    const auto reference = [&](int right) {
        CClientDC screen(&combo.box);
        CBitmap canvas;
        canvas.CreateCompatibleBitmap(&screen, face.width, face.height);
        CFont font;
        LOGFONTW lf{};
        lf.lfHeight = FONT_HEIGHT;
        wcscpy(lf.lfFaceName, FONT_FACE);
        font.CreateFontIndirect(&lf);
        // Declared after what it selects, so it lets go of them first.
        CDC mem;
        mem.CreateCompatibleDC(&screen);
        mem.SelectObject(&canvas);
        mem.FillSolidRect(0, 0, face.width, face.height, FILL);
        mem.SelectObject(&font);
        mem.SetBkMode(TRANSPARENT);
        mem.SetTextColor(longEntry.colour);
        CRect r(5, 0, right, face.height);
        mem.DrawText(CString(longEntry.text), &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        host::Picture p;
        p.width = face.width;
        p.height = face.height;
        // Pixels are read row by row into the same row-major order that Capture produces, so At(x,
        // y) means the same thing in both pictures.
        for (int y = 0; y < face.height; ++y)
            for (int x = 0; x < face.width; ++x)
                p.pixels.push_back(mem.GetPixel(x, y));
        return p;
    };
    // The comparison covers only the area left of the button, from x 5 to width-22, between the
    // top and bottom border rows, which is where the text shows.
    const auto sameLeftOfButton = [&](const host::Picture& a, const host::Picture& b) {
        for (int y = 1; y < face.height - 1; ++y)
            for (int x = 5; x < face.width - 22; ++x)
                if (a.At(x, y) != b.At(x, y))
                    return false;
        return true;
    };
    // The face's text matches one fitted up to the full width, so its ellipsis falls under the
    // button rather than before it.
    CHECK(sameLeftOfButton(face, reference(face.width)));
    REQUIRE_FALSE(sameLeftOfButton(face, reference(face.width - 22)));  // the check can tell the two apart
    const CRect button = ButtonImageArea(face);
    // The button picture is drawn whole over the end of the text.
    CHECK(face.Count(button, BUTTON_COLOUR) == button.Width() * button.Height());
}
