// The modal run of a template dialog: message-map dispatch, DDX binding,
// pre-translation order, Enter/Esc/WM_CLOSE, reflection, nesting.
#include "probe_dialog.h"

#include <doctest/doctest.h>

#include <algorithm>

using probe::Dialog;
using probe::Log;

namespace {

// Matches a whole log line exactly; a substring does not count.
bool Has(const Log& log, const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }

// The keys are posted rather than sent, so they pass through the modal loop and its
// PreTranslateMessage chain as typed keys do.
void PostKey(HWND target, UINT key)
{
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

// Imitates a control notifying the dialog: WPARAM carries the id and code, and LPARAM carries the
// control's handle, which is null for an id with no control.
void PostClick(HWND dialog, int id, UINT code = BN_CLICKED)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

}  // namespace

TEST_CASE("commands reach their rows: id ranges, id tables, notification codes, custom messages")
{
    Dialog dialog;
    dialog.onInit = [](Dialog& d) {
        const HWND h = d.GetSafeHwnd();
        // Clicks 1010 through 1014: the first four fall in the command range row and 1014 in the
        // id table.
        for (int id = IDC_FAMILY_FIRST; id <= IDC_ODD_ONE; ++id) PostClick(h, id);
        // The BN_DOUBLECLICKED row exists only for 1010, so the same code sent for 1011 finds no
        // row and logs nothing.
        PostClick(h, IDC_FAMILY_FIRST, BN_DOUBLECLICKED);
        PostClick(h, 1011, BN_DOUBLECLICKED);  // no row for it
        PostClick(h, IDC_SECOND_ENTRY);        // in the id table although not a button
        d.PostMessage(probe::kCustom, 7, -3);
        // Posted last, so every message above is dispatched before the run ends with 5.
        d.Finish(5);
    };
    REQUIRE(dialog.DoModal() == 5);
    const Log expected = {"family 1010", "family 1011", "family 1012", "family 1013", "odd 1014",
                          "family double click", "odd 1006", "custom 7 -3"};
    CHECK(dialog.log == expected);
}

namespace {
// A derived dialog's rows come before its base's; what it does not map still
// reaches the base's rows.
class Derived : public Dialog {
    DECLARE_MESSAGE_MAP()
    LRESULT OnCustomHere(WPARAM w, LPARAM)
    {
        log.push_back("derived custom " + std::to_string(w));
        return 0;
    }
};

// Of<Dialog> chains these rows ahead of Dialog's, so kCustom stops here and Dialog's OnCustom
// never logs, while commands fall through to Dialog's range row.
const MessageMap* Derived::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {HandleMessage<probe::kCustom, &Derived::OnCustomHere>()};
    static constexpr MessageMap map = MessageMap::Of<Dialog>(rows);
    return &map;
}
}  // namespace

TEST_CASE("a derived map overrides its base's row and inherits the others")
{
    Derived dialog;
    dialog.onInit = [](Dialog& d) {
        d.PostMessage(probe::kCustom, 1, 0);
        PostClick(d.GetSafeHwnd(), 1012);
        d.Finish(0);
    };
    REQUIRE(dialog.DoModal() == 0);
    CHECK(dialog.log == Log{"derived custom 1", "family 1012"});
}

TEST_CASE("DDX_Control binds the template control to its object for the run, and again for the next run")
{
    Dialog dialog;
    LRESULT answer = 0;
    bool sameObject = false;
    dialog.onInit = [&](Dialog& d) {
        // After DDX_Control, GetDlgItem returns the dialog's own entry member.
        sameObject = d.GetDlgItem(IDC_ENTRY) == &d.entry;
        // Sent straight to the edit's window, where the bound Entry's map answers kPing with 17.
        answer = ::SendMessageW(::GetDlgItem(d.GetSafeHwnd(), IDC_ENTRY), probe::kPing, 3, 0);
        d.Finish(1);
    };
    REQUIRE(dialog.DoModal() == 1);
    CHECK(sameObject);
    CHECK(answer == 17);
    CHECK(Has(dialog.log, "entry ping 3"));
    CHECK(dialog.entry.GetSafeHwnd() == nullptr);  // let go with the window

    dialog.log.clear();
    // The same member binds again on the second run, and its logging reaches the cleared log as
    // exactly one line.
    REQUIRE(dialog.DoModal() == 1);
    CHECK(dialog.log == Log{"entry ping 3"});
}

TEST_CASE("a posted key passes the control's and then the dialog's PreTranslateMessage before dispatch")
{
    for (const bool swallow : {false, true}) {
        CAPTURE(swallow);
        Dialog dialog;
        // With swallowKeys set, the dialog's PreTranslateMessage returns TRUE, so the key is never
        // dispatched and the entry's OnKeyDown does not log.
        dialog.swallowKeys = swallow;
        dialog.onInit = [](Dialog& d) {
            d.entry.SetFocus();
            PostKey(d.entry.GetSafeHwnd(), 'A');
            d.Finish(0);
        };
        REQUIRE(dialog.DoModal() == 0);
        // 65 is 'A'; the control's hook logs before the dialog's.
        Log expected = {"entry pre 65", "dialog pre 65"};
        if (!swallow) expected.push_back("entry key 65");
        CHECK(dialog.log == expected);
    }
}

TEST_CASE("Enter and Esc reach OnOK and OnCancel; only the base handlers end the run, and WM_CLOSE does")
{
    struct Case {
        bool closeOnOkCancel;
        UINT key;
        INT_PTR result;
        const char* handler;
    };
    // Without closeOnOkCancel the overrides only log, so the run lasts until the posted
    // Finish(42). With it, the base handlers end the run with IDOK or IDCANCEL before Finish is
    // reached.
    const Case cases[] = {
        {false, VK_RETURN, 42, "OnOK"},
        {false, VK_ESCAPE, 42, "OnCancel"},
        {true, VK_RETURN, IDOK, "OnOK"},
        {true, VK_ESCAPE, IDCANCEL, "OnCancel"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.key);
        CAPTURE(c.closeOnOkCancel);
        Dialog dialog;
        dialog.closeOnOkCancel = c.closeOnOkCancel;
        dialog.onInit = [&](Dialog& d) {
            d.entry.SetFocus();
            PostKey(d.entry.GetSafeHwnd(), c.key);
            d.Finish(42);
        };
        CHECK(dialog.DoModal() == c.result);
        CHECK(Has(dialog.log, c.handler));
        // A watchdog line would mean the run timed out instead of ending through the expected
        // path.
        CHECK_FALSE(Has(dialog.log, "watchdog"));
    }

    Dialog closing;
    closing.onInit = [](Dialog& d) {
        d.PostMessage(WM_CLOSE);
        d.Finish(42);
    };
    // OnClose calls the base cancel directly, so the run ends with IDCANCEL and the overridden
    // OnCancel logs nothing.
    CHECK(closing.DoModal() == IDCANCEL);
    CHECK(closing.log == Log{"OnClose"});
}

TEST_CASE("EndDialog during OnInitDialog: the initialisation finishes and the loop is never entered")
{
    Dialog dialog;
    dialog.onInit = [](Dialog& d) {
        d.PostMessage(probe::kCustom, 1, 1);  // would be handled only inside the loop
        d.EndDialog(7);
        d.log.push_back("after EndDialog");
    };
    // EndDialog is called before the loop starts: onInit still finishes, the result is 7, and the
    // posted kCustom is never handled.
    CHECK(dialog.DoModal() == 7);
    CHECK(dialog.log == Log{"after EndDialog"});
    MSG stray{};
    // The kCustom post and any other leftovers stay in this thread's queue; draining them keeps
    // them out of the next test's modal loop.
    while (::PeekMessageW(&stray, nullptr, 0, 0, PM_REMOVE)) {}
}

TEST_CASE("a nested modal run disables its owner and gives it back")
{
    Dialog outer;
    bool ownerDisabledInside = false;
    INT_PTR innerResult = 0;
    outer.onInit = [&](Dialog& o) {
        Dialog inner(&o);
        inner.onInit = [&](Dialog& i) {
            // Checked inside the inner run: the outer dialog is disabled and is the inner window's
            // owner.
            ownerDisabledInside = !o.IsWindowEnabled() && ::GetWindow(i.GetSafeHwnd(), GW_OWNER) == o.GetSafeHwnd();
            i.Finish(3);
        };
        innerResult = inner.DoModal();
        // Logged after the inner run returns, to show that the owner is enabled again.
        o.log.push_back(o.IsWindowEnabled() ? "owner enabled" : "owner disabled");
        o.Finish(4);
    };
    CHECK(outer.DoModal() == 4);
    CHECK(innerResult == 3);
    CHECK(ownerDisabledInside);
    CHECK(outer.log == Log{"owner enabled"});
}

TEST_CASE("EndDialog hides a nested run and gives its owner back at once, not when its loop looks again")
{
    // What a message box opened right after EndDialog (from a handler of the
    // nested run) would see, for an owner the run disabled and for one that
    // was disabled already and must stay so.
    for (bool ownerWasEnabled : {true, false}) {
        CAPTURE(ownerWasEnabled);
        Dialog outer;
        // Each flag starts at the opposite of its expected value, so a step that never runs fails
        // the checks.
        bool visibleAfterEnd = true, ownerEnabledAfterEnd = !ownerWasEnabled, ownerEnabledAfterRun = !ownerWasEnabled;
        INT_PTR innerResult = 0;
        outer.onInit = [&](Dialog& o) {
            // In the false case the owner is disabled before the nested run and must stay disabled
            // after it.
            o.EnableWindow(ownerWasEnabled);
            Dialog inner(&o);
            inner.onInit = [&](Dialog& shown) {
                // RunLater makes EndDialog run from a handler inside the inner modal loop, after
                // the dialog is shown.
                shown.RunLater([&](Dialog& i) {
                    i.EndDialog(3);
                    visibleAfterEnd = i.IsWindowVisible();
                    ownerEnabledAfterEnd = o.IsWindowEnabled();
                });
            };
            innerResult = inner.DoModal();
            ownerEnabledAfterRun = o.IsWindowEnabled();
            // Re-enabled so that the outer dialog's own run can end through Finish.
            o.EnableWindow(TRUE);
            o.Finish(4);
        };
        CHECK(outer.DoModal() == 4);
        CHECK(innerResult == 3);
        CHECK_FALSE(visibleAfterEnd);
        CHECK(ownerEnabledAfterEnd == ownerWasEnabled);
        CHECK(ownerEnabledAfterRun == ownerWasEnabled);
    }
}

TEST_CASE("owner-draw and colour requests go to the control's object first, the parent otherwise")
{
    Dialog dialog;
    LRESULT boundBrush = 0;
    LRESULT declinedBrush = 0;
    LRESULT plainBrush = 0;
    UINT measuredHeight = 0;
    // Drawing and the combo work need the shown dialog, so the work runs from the loop through
    // RunLater.
    dialog.onInit = [&](Dialog& shown) { shown.RunLater([&](Dialog& d) {
        d.drawn.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        d.GetDlgItem(IDC_DRAWN_PLAIN)->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        d.combo.AddString(L"Butterworth");
        d.combo.SetCurSel(0);
        d.combo.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // Sent to the dialog, which passes the request to the combo's MeasureItem; that handler
        // sets the height to 30.
        MEASUREITEMSTRUCT measure{ODT_COMBOBOX, IDC_DRAWN_COMBO, 0, 0, 0, 0};
        d.SendMessage(WM_MEASUREITEM, IDC_DRAWN_COMBO, reinterpret_cast<LPARAM>(&measure));
        measuredHeight = measure.itemHeight;

        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        const auto ask = [&](int id) {
            return d.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(memory.GetSafeHdc()),
                                 reinterpret_cast<LPARAM>(d.GetDlgItemHandle(id)));
        };
        boundBrush = ask(IDC_COLOURED);
        // With answers off, ColouredText returns a null brush, so the parent's OnCtlColor answers
        // instead.
        d.coloured.answers = false;
        declinedBrush = ask(IDC_COLOURED);
        // An unbound static goes straight to the parent.
        plainBrush = ask(IDC_PLAIN_TEXT);
        d.Finish(0);
    }); };
    REQUIRE(dialog.DoModal() == 0);
    CHECK(Has(dialog.log, "button draws 1002"));
    CHECK_FALSE(Has(dialog.log, "parent draws 1002"));
    CHECK(Has(dialog.log, "parent draws 1003"));
    CHECK(Has(dialog.log, "combo draws 0"));
    CHECK_FALSE(Has(dialog.log, "parent draws 1020"));
    CHECK(Has(dialog.log, "combo measures"));
    CHECK(measuredHeight == 30);
    CHECK(boundBrush == reinterpret_cast<LRESULT>(static_cast<HBRUSH>(dialog.coloured.brush)));
    CHECK(declinedBrush == reinterpret_cast<LRESULT>(static_cast<HBRUSH>(dialog.parentBrush)));
    CHECK(plainBrush == reinterpret_cast<LRESULT>(static_cast<HBRUSH>(dialog.parentBrush)));
    // Kind 6 is CTLCOLOR_STATIC. The bound control logs once for each of the two requests for
    // IDC_COLOURED, and only the declined request also reaches the parent.
    CHECK(std::count(dialog.log.begin(), dialog.log.end(), "text colours kind 6") == 2);
    CHECK(std::count(dialog.log.begin(), dialog.log.end(), "parent colours 1004") == 1);
    CHECK(Has(dialog.log, "parent colours 1005"));
}

TEST_CASE("the template comes in the interface language, falling back to the system's choice")
{
    struct Case {
        LANGID language;
        const char* caption;
    };
    // Each language id selects a template with its own caption.
    const Case cases[] = {{1033, "Probe"}, {1031, "Sonde"}};
    for (const Case& c : cases) {
        CAPTURE(c.language);
        AfxSetResourceLanguage(c.language);
        Dialog dialog;
        // With no controls bound, the run depends only on the template itself.
        dialog.bindControls = false;
        std::string caption;
        dialog.onInit = [&](Dialog& d) {
            caption = probe::Narrow(d.GetWindowText());
            d.Finish(0);
        };
        CHECK(dialog.DoModal() == 0);
        CHECK(caption == c.caption);
    }
    // An id with no matching template must still produce a dialog that runs and ends with 9.
    AfxSetResourceLanguage(1040);  // no Italian template: the system picks one
    Dialog fallback;
    fallback.bindControls = false;
    fallback.onInit = [](Dialog& d) { d.Finish(9); };
    CHECK(fallback.DoModal() == 9);
    // Setting language 0 stops the last choice from carrying into later tests.
    AfxSetResourceLanguage(0);
}

TEST_CASE("a framework exception escaping a handler is reported and the run goes on")
{
    // Records the error box instead of showing it.
    probe::RecordedBoxes boxes;
    Dialog dialog;
    dialog.onInit = [](Dialog& d) {
        // OnThrow throws a CFileException for a missing file; the kCustom posted after it must
        // still be handled.
        d.PostMessage(probe::kThrow);
        d.PostMessage(probe::kCustom, 2, 2);
        d.Finish(8);
    };
    CHECK(dialog.DoModal() == 8);
    REQUIRE(boxes.shown.size() == 1);
    // The report names the file that failed to open.
    CHECK(boxes.shown[0].text.Find(L"missing.txt") >= 0);
    CHECK(dialog.log == Log{"custom 2 2"});
}
