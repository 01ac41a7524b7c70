// The machine-model chooser inside the main window's start-up: what each way
// of ending it leaves in the model and the window.
#include <doctest/doctest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/kestradlg.h"
#include "bitmap_marks.h"
#include "app_fixture.h"
#include "framework/prompts.h"
#include "link/hid_fake.h"
#include "loopback_emulator.h"
#include "model/model.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"
#include "view/layout.h"
#include "view/model_chooser.h"
#include "window_pixels.h"
#include "ui_script.h"

using kestra::CKestraDlg;
using kestra::g_model;
using kestra::test::UiScript;

namespace {

// Holds what one chooser run observed. mainResult is DoModal's return value and timedOut comes
// from the script. The other fields are set by script steps, so a run that stalls early leaves
// them at these defaults.
struct ChooserRun {
    INT_PTR mainResult = 0;
    bool timedOut = false;
    bool chooserSeen = false;
    bool chooserGoneBeforeMain = false;
    bool mainVisibleAfter = false;
    // Snapshot of dlg->RelayoutOnInfo() taken when the chooser had closed. The tests expect 1
    // after the user accepts a model and 0 when the processor's own identity decided it.
    uint8_t relayoutOnInfo = 0;
    // Stays -1 unless the step that runs after the chooser closes was reached.
    int laidOutType = -1;
};

// Starts the main window with the chooser; `act` runs once on the chooser
// (returns true when done), then the script waits for the chooser to close,
// runs `after` on the main window until it reports done, and closes the main
// window, unless the chooser already ended the program.
ChooserRun RunChooser(const std::function<void(CKestraDlg&)>& prepare,
                      const std::function<bool(CKestraDlg&, HWND chooser)>& act, uint16_t port = 0,
                      const std::function<bool(CKestraDlg&, HWND main)>& after = {}, int screenDpi = 0)
{
    // Every run starts from a fresh process setup and model, because the tests read the global
    // g_model directly once DoModal returns.
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    kestra::FakeHidTransport hid;
    // A port of 0 selects kestra::test::DeadPort(). Tests that need a processor answering pass the
    // emulator's port instead.
    kestra::KestraDlgOptions options = kestra::test::OptionsFor(port ? port : kestra::test::DeadPort(), hid);
    options.modelChooser = true;
    options.screenDpi = screenDpi;
    // prepare runs after construction but before DoModal, so g_model values it sets are what the
    // chooser opens with.
    auto dlg = std::make_unique<CKestraDlg>(nullptr, options);
    if (prepare)
        prepare(*dlg);
    ChooserRun run;
    HWND main = nullptr;
    HWND chooser = nullptr;
    // Steps run in order, and each lambda returns true to move on. The first keeps polling until
    // exactly one visible dialog other than main exists; that one is taken as the chooser.
    UiScript script(&main, {
        [&] {
            // The handle is read inside the step because the window exists only once DoModal has
            // created it.
            main = dlg->GetSafeHwnd();
            const std::vector<HWND> dialogs = kestra::test::OtherVisibleDialogs(main);
            if (dialogs.size() != 1)
                return false;
            chooser = dialogs[0];
            run.chooserSeen = true;
            return true;
        },
        [&] { return act(*dlg, chooser); },
        [&] { return !::IsWindow(chooser) || !::IsWindowVisible(chooser); },
        [&] {
            // Reached only after the previous step saw the chooser destroyed or hidden, so these
            // values describe the main window at the moment the chooser ended.
            run.chooserGoneBeforeMain = true;
            run.mainVisibleAfter = ::IsWindow(main) && ::IsWindowVisible(main);
            // Both layout values are captured here, before `after` runs, so a later read-back
            // cannot change what the test sees.
            run.relayoutOnInfo = dlg->RelayoutOnInfo();
            run.laidOutType = dlg->LaidOutDeviceType();
            return true;
        },
        [&] { return !after || !::IsWindow(main) || after(*dlg, main); },
        [&] {
            // Skipped when the chooser's Cancel already destroyed the main window. Otherwise
            // WM_CLOSE ends DoModal.
            if (::IsWindow(main))
                ::PostMessageW(main, WM_CLOSE, 0, 0);
            return true;
        },
        // Until the window has ended (the script goes with it).
        [] { return false; },
    }, 15000, [&] {
        // A read-back left waiting would hold the run for good: a failed run
        // still ends.
        dlg->Link().progress = 1000;
        if (::IsWindow(main))
            ::PostMessageW(main, WM_CLOSE, 0, 0);
    });
    // Results are read only after DoModal returns. mainResult shows whether the window or the
    // chooser ended the program.
    run.mainResult = dlg->DoModal();
    run.timedOut = script.TimedOut();
    return run;
}

// Builds WM_COMMAND the way a control sends it: the id in the low word, the notification code in
// the high word and the control's HWND in lParam. Posting rather than sending lets the current
// step return before the handler runs.
void PostCommand(HWND dialog, int id, int code)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

}  // namespace

TEST_CASE("Double-clicking a model's name accepts it: identity, default routing, relayout asked for")
{
    const ChooserRun run = RunChooser({}, [](CKestraDlg&, HWND chooser) {
        // STN_DBLCLK on the sixth name static reproduces a double-click on that name, with no
        // picture click first.
        PostCommand(chooser, IDC_LOGO_NAME6, STN_DBLCLK);  // "Ubrin"
        return true;
    });
    CHECK_FALSE(run.timedOut);
    CHECK(run.chooserGoneBeforeMain);
    // The chosen model sets deviceType, maxDelay and default routing entries together. The checks
    // read g_model after the window has ended.
    CHECK(g_model.deviceType == kestra::DEVICE_16CH);
    CHECK(g_model.maxDelay == 850);
    CHECK(g_model.routing[8] == 0x10540);
    CHECK(g_model.routing[12] == 0x541);
    // A manual choice asks for a relayout once the device's info comes in, and the layout already
    // matches the chosen type.
    CHECK(run.relayoutOnInfo == 1);
    CHECK(run.laidOutType == kestra::DEVICE_16CH);
}

TEST_CASE("The Enter key accepts the model the chooser opened with, although its OK button is hidden")
{
    const ChooserRun run = RunChooser(
        [](CKestraDlg&) {
            // maxDelay is prepared as 850 but checked as 600 after Enter. Accepting therefore
            // rewrites it from the chosen model instead of keeping what the model held.
            g_model.deviceType = kestra::DEVICE_8CH;
            g_model.modelVariantB = 0;  // "Pellam"
            g_model.maxDelay = 850;
        },
        [](CKestraDlg&, HWND chooser) {
            HWND focus = ::GetFocus();
            ::PostMessageW(focus && ::GetParent(focus) == chooser ? focus : chooser, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        });
    CHECK_FALSE(run.timedOut);
    CHECK(g_model.deviceType == kestra::DEVICE_8CH);
    CHECK(g_model.modelVariantB == 0);
    CHECK(g_model.maxDelay == 600);
    CHECK(g_model.routing[5] == 0xAA0);
    CHECK(run.relayoutOnInfo == 1);
}

TEST_CASE("A processor that identifies itself while the chooser is open closes it; its identity stands")
{
    std::vector<std::string> boxes;
    // Message boxes are routed to this callback, which records the text and answers IDOK. No box
    // can block the run, and the final boxes.empty() check proves none was raised.
    kestra::fw::ScopedPrompts prompts{kestra::fw::Prompts{[&](const kestra::fw::MessageBoxRequest& box) {
                                                              boxes.push_back(kestra::test::Narrow(box.text.GetString()));
                                                              return IDOK;
                                                          },
                                                          {}}};
    kestra::test::LoopbackEmulator processor;  // sixteen outputs
    bool readBackBehindProgress = false;
    int progressOpenWhileChooser = 0;
    const ChooserRun run = RunChooser(
        [](CKestraDlg&) { g_model.deviceType = kestra::DEVICE_6CH; },
        // Nothing clicked; no read-back opens over the chooser.
        [&](CKestraDlg& dlg, HWND chooser) {
            // This step keeps returning false until the chooser hides without any click. Each poll
            // counts a moment with more than one other visible dialog, meaning something opened
            // over the chooser.
            if (!::IsWindowVisible(chooser))
                return true;
            progressOpenWhileChooser += kestra::test::OtherVisibleDialogs(dlg.GetSafeHwnd()).size() > 1;
            return false;
        },
        processor.Port(),
        // The read-back follows the layout and ends, its progress dialog gone.
        [&](CKestraDlg& dlg, HWND main) {
            // After the chooser has gone, any other visible dialog over main is taken to be the
            // read-back's progress dialog.
            const bool progressUp = !kestra::test::OtherVisibleDialogs(main).empty();
            // Latches true once a single poll sees the progress dialog up while ReadBackState() is
            // 8.
            readBackBehindProgress = readBackBehindProgress || (progressUp && dlg.ReadBackState() == 8);
            // g_model is read under the link's ModelMutex, the same lock the accept test below
            // takes for its write.
            std::lock_guard lock(dlg.Link().ModelMutex());
            // Done only when eqUser3Valid has reached 1 and the progress dialog has closed, so the
            // read-back finished before the window is closed.
            return g_model.eqUser3Valid == 1 && !progressUp;
        });
    CHECK_FALSE(run.timedOut);
    CHECK(run.chooserGoneBeforeMain);
    CHECK(g_model.deviceType == kestra::DEVICE_16CH);
    // 0 here, against 1 in the accept tests: an identified device needs no relayout request.
    CHECK(run.relayoutOnInfo == 0);
    // Laid out for the identified device as the chooser closed, before any read-back.
    CHECK(run.laidOutType == kestra::DEVICE_16CH);
    CHECK(readBackBehindProgress);
    CHECK(progressOpenWhileChooser == 0);
    CHECK(boxes.empty());
}

TEST_CASE("Closing the window while the read-back is under way ends the program")
{
    // Chunks come slowly, so some still arrive while the links stop.
    kestra::test::LoopbackEmulator processor({}, 8);
    int closedAtProgress = -1;
    const ChooserRun run = RunChooser(
        {}, [](CKestraDlg&, HWND) { return true; }, processor.Port(),
        [&](CKestraDlg& dlg, HWND main) {
            // progress is atomic and is read once, so the range check and the recorded value
            // agree.
            const uint64_t progress = dlg.Link().progress.load();
            // Waits until a progress dialog is up and 0 < progress < 1000, meaning the read-back
            // is running but not done. Returning true then lets the next step post WM_CLOSE in the
            // middle of the transfer.
            if (kestra::test::OtherVisibleDialogs(main).empty() || progress == 0 || progress >= 1000)
                return false;
            closedAtProgress = static_cast<int>(progress);
            return true;
        });
    CHECK_FALSE(run.timedOut);
    CHECK(closedAtProgress > 0);
    // Closing mid read-back makes DoModal return IDCANCEL rather than hang on the unfinished
    // transfer.
    CHECK(run.mainResult == IDCANCEL);
}

TEST_CASE("Accepting after the processor identified itself, before the poll saw it, keeps the identified device")
{
    const ChooserRun run = RunChooser({}, [](CKestraDlg& dlg, HWND chooser) {
        {
            // Writes an identity under the mutex and bumps identifyCount only, then clicks Enter
            // at once. The checks expect these 12-channel values kept and relayoutOnInfo 0, so the
            // chooser defers to the written identity over its own selection.
            std::lock_guard lock(dlg.Link().ModelMutex());
            g_model.deviceType = kestra::DEVICE_12CH;
            g_model.modelVariantB = 0;
            g_model.maxDelay = 850;
            ++g_model.identifyCount;  // the dispatcher's write; its flag comes later
        }
        PostCommand(chooser, IDC_LOGO_ENTER, BN_CLICKED);
        return true;
    });
    CHECK_FALSE(run.timedOut);
    CHECK(g_model.deviceType == kestra::DEVICE_12CH);
    CHECK(g_model.modelVariantB == 0);
    CHECK(g_model.maxDelay == 850);
    CHECK(run.relayoutOnInfo == 0);
}

TEST_CASE("Cancel and Esc in the chooser end the program")
{
    // Both ways of cancelling are run. Esc is sent as WM_COMMAND with IDCANCEL and no control
    // handle; the button path carries BN_CLICKED and the button's HWND.
    for (bool escape : {false, true}) {
        CAPTURE(escape);
        const ChooserRun run = RunChooser({}, [escape](CKestraDlg&, HWND chooser) {
            if (escape)
                ::PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
            else
                PostCommand(chooser, IDCANCEL, BN_CLICKED);
            return true;
        });
        CHECK_FALSE(run.timedOut);
        CHECK(run.chooserSeen);
        CHECK(run.mainResult == IDCANCEL);
        // The main window never came up after the chooser.
        CHECK_FALSE(run.mainVisibleAfter);
    }
}

TEST_CASE("The chooser at every DPI band: its background's size, the pictures, Enter and Cancel from the band's bitmaps, normal and pressed")
{
    namespace res = kestra::res;
    for (int dpi : {96, 120, 144, 168, 192}) {
        CAPTURE(dpi);
        // DpiBand turns the dpi into the index used for every per-band resource table and for
        // CHOOSER_PICTURE_PLACES.
        const size_t band = static_cast<size_t>(kestra::DpiBand(dpi));
        struct Seen {
            int id;
            RECT r;
            COLORREF expected;
            bool shown;
        };
        std::vector<Seen> seen;
        std::vector<std::pair<int, int>> nameRoom;  // width of each name's static, of its text
        SIZE client{};
        const ChooserRun run = RunChooser(
            [](CKestraDlg&) {
                g_model.deviceType = kestra::DEVICE_10CH;  // model 2 selected
            },
            [&](CKestraDlg&, HWND chooser) {
                RECT c{};
                ::GetClientRect(chooser, &c);
                client = {c.right, c.bottom};
                const kestra::test::ClientPixels shot = kestra::test::CaptureClient(chooser);
                shot.SavePng(kestra::test::ShotPath("chooser-" + std::to_string(dpi)));
                // The expected colour is the centre pixel of the band's bitmap. ShowsInMiddle
                // checks that colour appears in the middle of the control's rectangle in the
                // capture.
                const auto check = [&](int id, int bitmap) {
                    const RECT r = kestra::test::ChildRect(chooser, id);
                    const COLORREF expected = kestra::test::BitmapCentre(bitmap);
                    seen.push_back({id, r, expected, kestra::test::ShowsInMiddle(shot, r, expected)});
                };
                const int pictures[] = {IDC_LOGO_MODEL1, IDC_LOGO_MODEL2, IDC_LOGO_MODEL3, IDC_LOGO_MODEL4,
                                        IDC_LOGO_MODEL5, IDC_LOGO_MODEL6, IDC_LOGO_MODEL7};
                // Index 1 is IDC_LOGO_MODEL2, the one selected by DEVICE_10CH, so it alone expects
                // the ON bitmap.
                for (int i = 0; i < 7; ++i)
                    check(pictures[i], i == 1 ? res::HIGH_MIX_ON_BITMAPS[band] : res::HIGH_MIX_OFF_BITMAPS[band]);
                check(IDC_LOGO_ENTER, res::LOGO_ENTER_NORMAL_BITMAPS[band]);
                check(IDCANCEL, res::CLOSE_NORMAL_BITMAPS[band]);
                for (int id : {IDC_LOGO_NAME1, IDC_LOGO_NAME2, IDC_LOGO_NAME3, IDC_LOGO_NAME4, IDC_LOGO_NAME5,
                               IDC_LOGO_NAME6, IDC_LOGO_NAME7}) {
                    HWND name = ::GetDlgItem(chooser, id);
                    wchar_t text[32] = {};
                    ::GetWindowTextW(name, text, 32);
                    HDC dc = ::GetDC(name);
                    // Text is measured with the static's own font selected into its DC. The
                    // previous object is restored and the DC released before moving on.
                    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(name, WM_GETFONT, 0, 0)));
                    SIZE extent{};
                    ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
                    ::SelectObject(dc, old);
                    ::ReleaseDC(name, dc);
                    const RECT r = kestra::test::ChildRect(chooser, id);
                    nameRoom.emplace_back(r.right - r.left, static_cast<int>(extent.cx));
                }
                // A click on "Rasko" moves the selection; Enter and Cancel held down show their pressed faces.
                ::SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDC_LOGO_MODEL5, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(chooser, IDC_LOGO_MODEL5)));
                for (int id : {IDC_LOGO_ENTER, IDCANCEL})
                    ::SendMessageW(::GetDlgItem(chooser, id), BM_SETSTATE, TRUE, 0);
                const kestra::test::ClientPixels pressed = kestra::test::CaptureClient(chooser);
                // Buttons are released after the capture so the later Cancel click behaves
                // normally.
                for (int id : {IDC_LOGO_ENTER, IDCANCEL})
                    ::SendMessageW(::GetDlgItem(chooser, id), BM_SETSTATE, FALSE, 0);
                const auto checkPressed = [&](int id, int bitmap) {
                    const RECT r = kestra::test::ChildRect(chooser, id);
                    const COLORREF expected = kestra::test::BitmapCentre(bitmap);
                    seen.push_back({id, r, expected, kestra::test::ShowsInMiddle(pressed, r, expected)});
                };
                // After the click, model 5 shows ON and model 2, selected before, shows OFF.
                checkPressed(IDC_LOGO_MODEL5, res::HIGH_MIX_ON_BITMAPS[band]);
                checkPressed(IDC_LOGO_MODEL2, res::HIGH_MIX_OFF_BITMAPS[band]);
                checkPressed(IDC_LOGO_ENTER, res::LOGO_ENTER_PRESSED_BITMAPS[band]);
                checkPressed(IDCANCEL, res::CLOSE_PRESSED_BITMAPS[band]);
                PostCommand(chooser, IDCANCEL, BN_CLICKED);
                return true;
            },
            0, {}, dpi);
        CHECK_FALSE(run.timedOut);
        const SIZE background = kestra::test::BitmapSize(res::LOGO_BACKGROUND_BITMAPS[band]);
        CHECK(client.cx == background.cx);
        CHECK(client.cy == background.cy);
        // 13 = seven pictures, Enter and Cancel, plus four checks on the pressed capture.
        REQUIRE(seen.size() == 13);
        for (const Seen& s : seen) {
            CAPTURE(s.id);
            CHECK(s.shown);
            // Every control lies whole inside the chooser.
            CHECK(s.r.left >= 0);
            CHECK(s.r.top >= 0);
            CHECK(s.r.right <= client.cx);
            CHECK(s.r.bottom <= client.cy);
        }
        // Each model's name has room for its text in the band's font.
        for (const auto& [room, text] : nameRoom)
            CHECK(room >= text);
        // The pictures stand where the band's table puts them.
        CHECK(seen[0].r.left == kestra::CHOOSER_PICTURE_PLACES[band][0].x);
        CHECK(seen[6].r.top == kestra::CHOOSER_PICTURE_PLACES[band][6].y);
    }
}
