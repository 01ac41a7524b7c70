// Windows the objects create themselves, and data exchange with validation.
#include "probe_dialog.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using probe::Dialog;
using probe::Log;

namespace {

// A child window class that records its WM_CREATE and button-down handling into the dialog's log.
class Child : public CWnd {
public:
    // Set before Create, because OnCreate writes through it during creation.
    Log* log = nullptr;
    DECLARE_MESSAGE_MAP()

private:
    int OnCreate(LPCREATESTRUCTW create)
    {
        // For a child window, hMenu carries the control id that was passed to Create, so the log
        // shows 77 or 78.
        log->push_back("child created " + std::to_string(reinterpret_cast<UINT_PTR>(create->hMenu)));
        return 0;
    }
    void OnLButtonDown(UINT, CPoint point)
    {
        log->push_back("child down " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
};

const MessageMap* Child::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_CREATE, &Child::OnCreate>(),
        Handle<WM_LBUTTONDOWN, &Child::OnLButtonDown>(),
    };
    // The map is built at compile time from the rows, with CWnd named as its base.
    static constexpr MessageMap map = MessageMap::Of<CWnd>(rows);
    return &map;
}

}  // namespace

TEST_CASE("a window the object creates is its object's from WM_CREATE to its destruction")
{
    Dialog dialog;
    Child kept;
    HWND orphan = nullptr;
    bool found = false;
    dialog.onInit = [&](Dialog& d) {
        kept.log = &d.log;
        REQUIRE(kept.Create(AfxRegisterWndClass(CS_DBLCLKS), L"", WS_VISIBLE, CRect(0, 0, 20, 20), &d, 77));
        // The same object must come back, so the id lookup returns the permanent object and not a
        // temporary wrapper.
        found = d.GetDlgItem(77) == &kept;
        // MAKELPARAM packs -4 into 16 bits, and the log's "3,-4" shows that the handler's CPoint
        // sign-extends y.
        kept.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, -4));
        {
            Child scoped;
            scoped.log = &d.log;
            scoped.Create(AfxRegisterWndClass(CS_DBLCLKS), L"", WS_VISIBLE, CRect(0, 0, 5, 5), &d, 78);
            // Taken before the block ends, so the test can check later that the handle no longer
            // names a window.
            orphan = scoped.GetSafeHwnd();
        }
        d.Finish(0);
    };
    REQUIRE(dialog.DoModal() == 0);
    CHECK(found);
    CHECK(dialog.log == Log{"child created 77", "child down 3,-4", "child created 78"});
    CHECK(orphan != nullptr);
    CHECK_FALSE(::IsWindow(orphan));              // destroyed with its object
    // The dialog's children are destroyed with it, and the object still alive must drop its handle
    // then.
    CHECK(kept.GetSafeHwnd() == nullptr);         // let go when its parent went
}

namespace {
class NameDialog : public Dialog {
public:
    CString name;
    void DoDataExchange(CDataExchange* dx) override
    {
        Dialog::DoDataExchange(dx);
        DDX_Text(dx, IDC_SECOND_ENTRY, name);
        // Besides checking at OK, the limit is applied to the edit at init, which the
        // EM_GETLIMITTEXT read in onInit relies on.
        DDV_MaxChars(dx, name, 10);
    }
};
}  // namespace

TEST_CASE("a name longer than its limit is refused at OK and the dialog stays open")
{
    probe::RecordedBoxes boxes;
    NameDialog dialog;
    dialog.closeOnOkCancel = true;
    dialog.name = L"Default";
    UINT limit = 0;
    bool refusedAndFocused = false;
    dialog.onInit = [&](Dialog& d) {
        limit = static_cast<UINT>(d.SendDlgItemMessage(IDC_SECOND_ENTRY, EM_GETLIMITTEXT));
        // WM_SETTEXT is not bound by the edit's typing limit, so an eleven-character name can be
        // placed in the edit.
        d.SetDlgItemText(IDC_SECOND_ENTRY, L"ElevenChars");  // a stored name may be longer than typing allows
        // Posted rather than sent, so the OK is handled in the modal loop after onInit has
        // returned.
        d.PostMessage(WM_COMMAND, IDOK);
        d.RunLater([&](Dialog& later) {
            // By the time this runs, the first OK has been refused and focus should be back on the
            // offending edit.
            refusedAndFocused = ::GetFocus() == later.GetDlgItemHandle(IDC_SECOND_ENTRY);
            later.SetDlgItemText(IDC_SECOND_ENTRY, L"TenChars!!");
            later.PostMessage(WM_COMMAND, IDOK);
        });
    };
    // IDOK comes from the second, accepted OK; DDX_Text then stores the ten-character text into
    // name.
    CHECK(dialog.DoModal() == IDOK);
    CHECK(limit == 10);
    REQUIRE(boxes.shown.size() == 1);
    // The single box is the refusal from the first OK, and its text must name the limit.
    CHECK(boxes.shown[0].text.Find(L"10") >= 0);
    CHECK(refusedAndFocused);
    CHECK(probe::Narrow(dialog.name) == "TenChars!!");
}

namespace {

// What a modal loop does for a while: serve the thread's messages.
void ServeMessagesFor(DWORD ms)
{
    const DWORD until = ::GetTickCount() + ms;
    MSG msg{};
    while (::GetTickCount() < until) {
        // When the queue is empty it sleeps 1 ms so the wait does not spin the CPU.
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        else ::Sleep(1);
    }
}

// A window whose hit test and timer always fail.
class Failing : public CWnd {
public:
    DECLARE_MESSAGE_MAP()

private:
    // The throw replaces the result, so the framework has to give WM_NCHITTEST an answer of its
    // own.
    LRESULT OnNcHitTest(CPoint) { throw std::runtime_error("hit test failed"); }
    void OnTimer(UINT_PTR) { throw std::runtime_error("tick failed"); }
};

const MessageMap* Failing::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_NCHITTEST, &Failing::OnNcHitTest>(),
        Handle<WM_TIMER, &Failing::OnTimer>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CWnd>(rows);
    return &map;
}

}  // namespace

// Without the guard in the prompt, each box's loop would dispatch another failing tick, which
// would open another box.
TEST_CASE("a handler that keeps failing shows one box at a time, and its message gets the default answer")
{
    Dialog dialog;
    Failing failing;
    int open = 0, mostOpen = 0, boxes = 0;
    // Each box runs a modal loop of its own for a while, as a real one does,
    // in which the failing timer keeps firing.
    kestra::fw::ScopedPrompts prompts({[&](const kestra::fw::MessageBoxRequest&) {
                                           ++boxes;
                                           mostOpen = std::max(mostOpen, ++open);
                                           if (open > 1) {  // one stacked box shows the fault; more would only recurse
                                               --open;
                                               return IDOK;
                                           }
                                           // Only the outermost box serves messages, and the
                                           // failing timer fires again while it is open.
                                           ServeMessagesFor(200);
                                           --open;
                                           return IDOK;
                                       },
                                       {}});
    LRESULT hit = 0, expected = 0;
    dialog.onInit = [&](Dialog& d) {
        REQUIRE(failing.Create(AfxRegisterWndClass(0), L"", WS_VISIBLE, CRect(0, 0, 40, 40), &d, 79));
        // WM_NCHITTEST takes screen coordinates, so the client point is converted first.
        POINT inside{10, 10};
        ::ClientToScreen(failing.GetSafeHwnd(), &inside);
        // DefWindowProc is called directly on the same point so that the answer after the throw
        // can be compared with the default.
        expected = ::DefWindowProcW(failing.GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y));
        hit = failing.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y));
        failing.SetTimer(1, 10, nullptr);
        d.RunLater([&](Dialog& later) {
            // 300 ms of serving lets the 10 ms timer fire many times before it is killed.
            ServeMessagesFor(300);
            failing.KillTimer(1);
            later.Finish(0);
        });
    };
    CHECK(dialog.DoModal() == 0);
    CHECK(expected == HTCLIENT);
    CHECK(hit == expected);
    // A nested prompt would have pushed mostOpen to 2, so 1 proves the framework never prompts
    // while a box is open.
    CHECK(mostOpen == 1);
    CHECK(boxes >= 2);  // the hit test's, then the timer's once the first was answered
}

namespace {
HWND g_watchedText = nullptr;
int g_textsSent = 0;

LRESULT CALLBACK CountTexts(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // WH_CALLWNDPROC sees each sent message before the window procedure does, and only WM_SETTEXT
    // to the watched edit is counted.
    if (code == HC_ACTION && m->message == WM_SETTEXT && m->hwnd == g_watchedText)
        ++g_textsSent;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

TEST_CASE("a text set only where it differs reaches the control whenever it differs, and nothing is sent for the same")
{
    struct Row {
        const wchar_t* shown;
        // A null wanted makes the row go through SetDlgItemIntIfChanged with number, such as
        // 20000, which should read back as "20000".
        const wchar_t* wanted;  // null: the number below
        UINT number;
        bool sent;
    };
    const Row rows[] = {
        {L"12", L"12", 0, false},          {L"12", L"13", 0, true},   // same length, one character apart
        {L"1", L"12", 0, true},            {L"12", L"1", 0, true},    // one the other's prefix
        {L"", L"0", 0, true},              {L"0", L"", 0, true},      {L"", L"", 0, false},
        {L"非静音", L"静音", 0, true},     {L"静音", L"静音", 0, false},
        {L"20000", nullptr, 20000, false}, {L"2000", nullptr, 20000, true}, {L"-1", nullptr, 1, true},
    };
    Dialog dialog;
    std::vector<std::wstring> after;
    std::vector<int> sent;
    std::vector<bool> reported;
    dialog.onInit = [&](Dialog& d) {
        g_watchedText = d.GetDlgItem(IDC_ENTRY)->GetSafeHwnd();
        HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, CountTexts, nullptr, ::GetCurrentThreadId());
        for (const Row& row : rows) {
            ::SetWindowTextW(g_watchedText, row.shown);
            // The count is reset after the row's own SetWindowTextW, so only what the IfChanged
            // call sends is counted.
            g_textsSent = 0;
            // The returned flag has to agree with whether a WM_SETTEXT was actually sent.
            reported.push_back(row.wanted ? d.SetDlgItemTextIfChanged(IDC_ENTRY, row.wanted)
                                          : d.SetDlgItemIntIfChanged(IDC_ENTRY, row.number));
            sent.push_back(g_textsSent);
            // 32 characters hold every text in the rows.
            wchar_t text[32] = L"";
            ::GetWindowTextW(g_watchedText, text, 32);
            after.push_back(text);
        }
        ::UnhookWindowsHookEx(hook);
        d.Finish(0);
    };
    REQUIRE(dialog.DoModal() == 0);
    REQUIRE(after.size() == std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        CAPTURE(i);
        const Row& row = rows[i];
        CHECK(after[i] == (row.wanted ? std::wstring(row.wanted) : std::to_wstring(row.number)));
        CHECK(sent[i] == (row.sent ? 1 : 0));
        CHECK(reported[i] == row.sent);
    }
    // With no window there is nothing to set, and the helper reports false.
    CHECK_FALSE(SetWindowTextIfChanged(nullptr, L"x"));
}

namespace {
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Holds the procedure that CountingProc replaced, so that each message still reaches it.
WNDPROC g_underCounting = nullptr;
int g_countedPings = 0;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == probe::kPing)
        ++g_countedPings;
    return ::CallWindowProcW(g_underCounting, window, message, wParam, lParam);
}
}  // namespace

TEST_CASE("a child found by id is the one Windows finds, whatever happened to the children since the last lookup")
{
    // Ids looked up after every step: the template's entry, the ones the steps
    // use, and one that never exists.
    constexpr int IDS[] = {IDC_ENTRY, 90, 91, 92, 93, 4321};
    Dialog dialog;
    std::vector<std::string> disagreements;
    HWND fromOtherThread = nullptr, entryHere = nullptr;
    CString relabelled;
    dialog.onInit = [&](Dialog& d) {
        auto make = [&](int id) {
            // For a child window, the HMENU argument is the control id, so each button gets the id
            // it is given.
            return ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 10, 10, d.m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        };
        HWND ninety = make(90);
        HWND other = nullptr;
        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"first lookups", [] {}},
            {"destroyed", [&] { ::DestroyWindow(ninety); }},
            {"made anew with its id", [&] { ninety = make(90); }},
            {"added after the lookups", [&] { make(91); }},
            {"two with one id", [&] { make(92), make(92); }},
            {"id changed", [&] { ::SetWindowLongPtrW(ninety, GWLP_ID, 93); }},
            {"moved to another parent", [&] {
                 other = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, d.m_hWnd, nullptr, nullptr, nullptr);
                 ::SetParent(ninety, other);
             }},
            {"back", [&] { ::SetParent(ninety, d.m_hWnd); }},
        };
        for (const auto& [name, step] : steps) {
            // After each step, every id is checked against ::GetDlgItem, so a cached or stale
            // lookup shows up as a disagreement.
            step();
            for (int id : IDS)
                if (d.GetDlgItemHandle(id) != ::GetDlgItem(d.m_hWnd, id))
                    disagreements.push_back(std::string(name) + ", id " + std::to_string(id));
        }
        // The id helpers go through the same lookup.
        d.CheckDlgButton(93, BST_CHECKED);
        // The checkbox that now has id 93 is the recreated one held in ninety, so the helper must
        // reach that window.
        CHECK(::SendMessageW(ninety, BM_GETCHECK, 0, 0) == BST_CHECKED);
        CHECK(d.IsDlgButtonChecked(93) == BST_CHECKED);
        // The text read back is "-12", so the value cast to UINT is written as signed.
        d.SetDlgItemInt(93, static_cast<UINT>(-12));
        d.GetDlgItemText(93, relabelled);
        entryHere = ::GetDlgItem(d.m_hWnd, IDC_ENTRY);
        // Looked up from a thread other than the dialog's, the handle must still match the one
        // found on its own thread.
        std::thread([&] { fromOtherThread = d.GetDlgItemHandle(IDC_ENTRY); }).join();
        d.Finish(0);
    };
    REQUIRE(dialog.DoModal() == 0);
    CHECK(disagreements == std::vector<std::string>{});
    CHECK(probe::Narrow(relabelled) == "-12");
    CHECK(fromOtherThread == entryHere);
}

TEST_CASE("an object that lets go under another procedure still forwards, and a destroyed window has no object")
{
    Dialog dialog;
    HWND child = nullptr;
    bool objectFound = false, objectGoneAfterDetach = false;
    int pingsAfterDetach = -1;
    bool staticReached = false;
    dialog.onInit = [&](Dialog& d) {
        // Owned here and deleted right after UnsubclassWindow, so nothing but the window procedure
        // chain outlives it.
        auto* wrapper = new CWnd();
        child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_ICON, 0, 0, 5, 5, d.m_hWnd, nullptr, nullptr, nullptr);
        REQUIRE(wrapper->SubclassWindow(child));
        objectFound = CWnd::FromHandlePermanent(child) == wrapper;
        // Someone subclasses on top of the object, then the object lets go.
        g_underCounting = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
        // The object is no longer the top procedure here, yet after it lets go, messages passed
        // down to its procedure must still continue to the static's.
        wrapper->UnsubclassWindow();
        delete wrapper;
        objectGoneAfterDetach = CWnd::FromHandlePermanent(child) == nullptr;
        g_countedPings = 0;
        ::SendMessageW(child, probe::kPing, 0, 0);  // through the counting procedure and the one left below it
        // Exactly 1 means the ping passed CountingProc once and the chain below it did not loop
        // back.
        pingsAfterDetach = g_countedPings;
        // Only the static's own procedure keeps an icon: the chain reaches it.
        HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
        ::SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        // The icon is read back only if STM_SETICON reached the static's own procedure through the
        // whole chain.
        staticReached = icon && reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0)) == icon;
        ::DestroyWindow(child);
        d.Finish(0);
    };
    REQUIRE(dialog.DoModal() == 0);
    CHECK(objectFound);
    CHECK(objectGoneAfterDetach);
    CHECK(pingsAfterDetach == 1);
    CHECK(staticReached);
    CHECK_FALSE(::IsWindow(child));
    // Once the window is destroyed, its handle must map to no object, even though the object let
    // go earlier.
    CHECK(CWnd::FromHandlePermanent(child) == nullptr);
}
