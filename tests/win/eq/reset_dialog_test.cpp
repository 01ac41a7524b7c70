// The equaliser reset dialog and the secondary-dialog frame at every DPI band.
// A band is emulated by the program's DPI and title-strip height and by the
// template's font, which scales dialog units as that screen would.
#include <doctest/doctest.h>

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>

#include "app/app_globals.h"
#include "app/kestra.h"
#include "controls/secondarydialog.h"
#include "eq/win/dialogreseteq.h"
#include "frame_probe.h"
#include "framework/resources.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using kestra::test::Pause;
using kestra::test::UiScript;

namespace {

// The three tables are indexed together by band. Band 2, for example, means 144 dpi, a 50-pixel
// title strip and the third language.
constexpr std::array<int, 5> DPI = {96, 120, 144, 168, 192};
constexpr std::array<int, 5> TITLE_STRIP = {32, 41, 50, 56, 66};
constexpr std::array<LANGID, 5> LANGUAGES = {2052, 1033, 1031, 1036, 1040};

// Switches the process's language, DPI and title-strip height to one band before a dialog is made.
// band must be 0 to 4, as it indexes the tables unchecked. The static flag makes the common
// controls register only once per process.
void UseBand(int band, LANGID language)
{
    static bool started = false;
    if (!started) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
        started = true;
    }
    g_langId = language;
    ApplyUiLanguage(language, false);
    g_dpiX = DPI[static_cast<size_t>(band)];
    g_dialogTitleHeight = TITLE_STRIP[static_cast<size_t>(band)];
}

// The template of `id` in the interface language with its font scaled to the band.
std::vector<BYTE> BandTemplate(UINT id, int band)
{
    // Copies the dialog template in the resource language and sets its font to 8 points scaled by
    // the band's DPI over 96: 96 dpi gives 8, 144 gives 12 and 192 gives 16. The dialog is built
    // from the returned bytes, so callers keep the vector until DoModal returns.
    DWORD size = 0;
    const void* t = fw::LoadResourceBytes(AfxGetResourceHandle(), RT_DIALOG, MAKEINTRESOURCEW(id),
                                          AfxGetResourceLanguage(), &size);
    // If the template cannot be loaded, the test stops here instead of passing null on.
    REQUIRE(t);
    return test::TemplateWithPointSize(t, size, static_cast<WORD>(8 * DPI[static_cast<size_t>(band)] / 96));
}

SIZE BitmapSize(int id)
{
    BITMAP info{};
    // If loading fails, GetObjectW leaves info zeroed and the size comes back as 0 by 0, which the
    // check mark.cx > 0 catches.
    HBITMAP bitmap = LoadResourceBitmap(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    ::GetObjectW(bitmap, sizeof info, &info);
    ::DeleteObject(bitmap);
    return {info.bmWidth, info.bmHeight};
}

// captured stays false unless a non-empty capture was saved. CheckFrame requires it first, so the
// colour checks never run against a failed shot.
struct FrameSeen {
    bool captured = false;
    int width = 0, height = 0;
    COLORREF stripTopLeft = 0, stripBottomLeft = 0, stripBottom = 0, body = 0, bodyCorner = 0;
    COLORREF borderLeft = 0, borderRight = 0, borderBottom = 0, bottomLeftCorner = 0;
    LRESULT hitBody = 0, hitStrip = 0;
};

// Reads the frame's pixels at the edges and corners the frame owns, and asks
// the dialog what a press on its body and on its strip would hit.
FrameSeen SeeFrame(HWND dialog, int strip, POINT freeBody, const std::string& shotPath)
{
    FrameSeen seen;
    const test::ClientPixels shot = test::CaptureClient(dialog);
    seen.captured = shot.width > 0 && shot.SavePng(shotPath);
    const int w = shot.width, h = shot.height;
    seen.width = w;
    seen.height = h;
    // Strip samples lie in the strip's left column and bottom row. Border samples lie on the outer
    // columns and rows, and body samples sit one pixel in from the bottom-left corner and at
    // freeBody. Each region is thus sampled next to its neighbour.
    seen.stripTopLeft = shot.At(0, 1);
    seen.stripBottomLeft = shot.At(0, strip - 1);
    seen.stripBottom = shot.At(w / 2 + 3, strip - 1);
    seen.body = shot.At(freeBody.x, freeBody.y);
    seen.bodyCorner = shot.At(1, h - 2);
    // Row strip is the first row below the title strip, so column 0 there must already be border,
    // not strip.
    seen.borderLeft = shot.At(0, strip);
    seen.borderRight = shot.At(w - 1, h / 2);
    seen.borderBottom = shot.At(w / 2, h - 1);
    seen.bottomLeftCorner = shot.At(0, h - 1);
    POINT body = freeBody;
    ::ClientToScreen(dialog, &body);
    // WM_NCHITTEST takes screen coordinates, hence the conversions. Both body and strip must
    // answer HTCAPTION, so the dialog can be dragged by either.
    seen.hitBody = ::SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(body.x, body.y));
    // This point lies inside the strip: with a 32-pixel strip its y is 16 + 10 = 26, and with a
    // 66-pixel strip it is 33 + 22 = 55.
    POINT onStrip{w / 2 + 3, strip / 2 + strip / 3};
    ::ClientToScreen(dialog, &onStrip);
    seen.hitStrip = ::SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(onStrip.x, onStrip.y));
    return seen;
}

void CheckFrame(const FrameSeen& seen)
{
    REQUIRE(seen.captured);
    CHECK(seen.stripTopLeft == DIALOG_TITLE_STRIP_COLOUR);
    CHECK(seen.stripBottomLeft == DIALOG_TITLE_STRIP_COLOUR);
    CHECK(seen.stripBottom == DIALOG_TITLE_STRIP_COLOUR);
    CHECK(seen.body == DIALOG_BODY_COLOUR);
    CHECK(seen.bodyCorner == DIALOG_BODY_COLOUR);
    CHECK(seen.borderLeft == DIALOG_BORDER_COLOUR);
    CHECK(seen.borderRight == DIALOG_BORDER_COLOUR);
    CHECK(seen.borderBottom == DIALOG_BORDER_COLOUR);
    CHECK(seen.bottomLeftCorner == DIALOG_BORDER_COLOUR);
    CHECK(seen.hitBody == HTCAPTION);
    CHECK(seen.hitStrip == HTCAPTION);
}

}  // namespace

TEST_CASE("the reset dialog at every DPI band: marks, frame, texts, drag by the body")
{
    struct Place {
        int x, ySelected, yAll, markBitmap;
    };
    // Per band, the expected left and top pixel of the two marks, and the bitmap whose size each
    // mark must have.
    const std::array<Place, 5> places = {{
        {68, 92, 141, 283}, {79, 113, 173, 420}, {101, 134, 205, 421}, {113, 161, 247, 607}, {135, 175, 269, 422},
    }};
    for (int band = 0; band < 5; ++band) {
        const LANGID language = LANGUAGES[static_cast<size_t>(band)];
        CAPTURE(band);
        CAPTURE(language);
        UseBand(band, language);
        // tmpl is kept alive until DoModal returns, because the dialog is created from these
        // bytes.
        const std::vector<BYTE> tmpl = BandTemplate(IDD_RESET_EQ, band);
        DialogResetEQ dialog;
        dialog.InitModalIndirect(reinterpret_cast<const DLGTEMPLATE*>(tmpl.data()));
        HWND hwnd = nullptr;
        RECT selected{}, all{}, okRect{};
        std::string title, selectedText, allText;
        FrameSeen seen;
        const std::string shot = "reset_eq_band" + std::to_string(band) + ".png";
        // The script waits until the dialog is visible and lets it paint. From inside the modal
        // loop it reads every control and the frame, then ends the dialog with IDOK so DoModal
        // returns.
        UiScript script(&hwnd, {
            [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
            Pause(150),
            [&] {
                selected = test::ChildRect(hwnd, IDC_RESET_SELECTED_MARK);
                all = test::ChildRect(hwnd, IDC_RESET_ALL_MARK);
                okRect = test::ChildRect(hwnd, IDOK);
                title = test::WindowTextUtf8(::GetDlgItem(hwnd, IDC_RESET_TITLE));
                selectedText = test::WindowTextUtf8(::GetDlgItem(hwnd, IDC_RESET_SELECTED_LABEL));
                allText = test::WindowTextUtf8(::GetDlgItem(hwnd, IDC_RESET_ALL_LABEL));
                // below the OK button, right of the last control: body only
                seen = SeeFrame(hwnd, TITLE_STRIP[static_cast<size_t>(band)], POINT{okRect.left, okRect.bottom + 4}, shot);
                ::PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
                return true;
            },
        }, 8000);
        CHECK(dialog.DoModal() == IDOK);
        CHECK_FALSE(script.TimedOut());
        MESSAGE("screenshot ", shot);

        const Place& p = places[static_cast<size_t>(band)];
        const SIZE mark = BitmapSize(p.markBitmap);
        CHECK(mark.cx > 0);
        CHECK(selected.left == p.x);
        CHECK(selected.top == p.ySelected);
        // Each mark control must be exactly the size of the band's bitmap, so a mark drawn from
        // another band's bitmap shows up as a size mismatch.
        CHECK(selected.right - selected.left == mark.cx);
        CHECK(selected.bottom - selected.top == mark.cy);
        CHECK(all.left == p.x);
        CHECK(all.top == p.yAll);
        CHECK(all.right - all.left == mark.cx);
        CHECK(all.bottom - all.top == mark.cy);
        // Texts are compared with the strings loaded for the band's language, so each band checks
        // a different translation.
        CHECK(title == test::Narrow(LoadAppString(IDS_RESET_EQ).GetString()));
        const std::string wantSelected = test::Narrow(LoadAppString(IDS_RESET_SELECTED).GetString());
        CHECK(selectedText == wantSelected);
        CHECK(allText == test::Narrow(LoadAppString(IDS_RESET_ALL).GetString()));
        // one leading blank, not two
        CHECK(wantSelected.size() > 2);
        CHECK(wantSelected[0] == ' ');
        CHECK(wantSelected[1] != ' ');
        CheckFrame(seen);
    }
}

TEST_CASE("the reset dialog: the choice by mark and by label; OK keeps it, Cancel and Esc end with IDCANCEL")
{
    UseBand(0, 1033);
    enum End { OK, CANCEL_BUTTON, ESC };
    struct Row {
        const char* name;
        std::vector<int> clicks;  // controls clicked in turn
        End end;
        INT_PTR result;
        int resetAll;
    };
    // The Cancel and Esc rows still expect IsResetAll to report 1: the choice made in the dialog
    // stays readable after the dialog ends with IDCANCEL.
    const Row rows[] = {
        {"nothing chosen: the current channel", {}, OK, IDOK, 0},
        {"all by its mark", {IDC_RESET_ALL_MARK}, OK, IDOK, 1},
        {"all by its label", {IDC_RESET_ALL_LABEL}, OK, IDOK, 1},
        {"all, then back by the label", {IDC_RESET_ALL_MARK, IDC_RESET_SELECTED_LABEL}, OK, IDOK, 0},
        {"all, then back by the mark", {IDC_RESET_ALL_LABEL, IDC_RESET_SELECTED_MARK}, OK, IDOK, 0},
        {"all, then Cancel", {IDC_RESET_ALL_MARK}, CANCEL_BUTTON, IDCANCEL, 1},
        {"all, then Esc", {IDC_RESET_ALL_LABEL}, ESC, IDCANCEL, 1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        DialogResetEQ dialog;
        HWND hwnd = nullptr;
        std::vector<UiScript::Step> steps = {
            [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
            Pause(50),
        };
        for (int id : row.clicks) {
            steps.push_back([&hwnd, id] { test::PostClick(hwnd, id); return true; });
            steps.push_back(Pause(60));
        }
        // end is copied by value. hwnd is captured by reference because the first step fills it
        // only once the dialog exists.
        steps.push_back([&hwnd, end = row.end] {
            if (end == OK) test::PostClick(hwnd, IDOK);
            else if (end == CANCEL_BUTTON) test::PostClick(hwnd, IDCANCEL);
            else {
                // Esc goes to the focused window when there is one, otherwise to the dialog. The
                // key-up lParam carries repeat count 1 with the previous-state and transition bits
                // set, as a real key release has.
                HWND focus = ::GetFocus() ? ::GetFocus() : hwnd;
                ::PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 1);
                ::PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0000001);
            }
            return true;
        });
        UiScript script(&hwnd, std::move(steps), 5000);
        CHECK(dialog.DoModal() == row.result);
        CHECK_FALSE(script.TimedOut());
        CHECK(dialog.IsResetAll() == row.resetAll);
    }
}

namespace {

// Built with the band and that band's TITLE_STRIP height, the same height SeeFrame later samples
// against.
struct FrameProbe : CSecondaryDialog {
    explicit FrameProbe(int band)
        : CSecondaryDialog(IDD_FRAME_PROBE, nullptr,
                           SecondaryDialogLook{band, TITLE_STRIP[static_cast<size_t>(band)], IDC_FRAME_PROBE_TITLE,
                                               RGB(153, 153, 153), true})
    {
    }
};

}  // namespace

TEST_CASE("a frame dialog with a close button at every DPI band")
{
    constexpr std::array<int, 5> closeBitmaps = {741, 742, 743, 744, 745};
    for (int band = 0; band < 5; ++band) {
        CAPTURE(band);
        UseBand(band, 1033);
        DWORD size = 0;
        // Asks for language 0, unlike BandTemplate, which asks for the resource language.
        const void* t = fw::LoadResourceBytes(::GetModuleHandleW(nullptr), RT_DIALOG, MAKEINTRESOURCEW(IDD_FRAME_PROBE), 0, &size);
        REQUIRE(t);
        const std::vector<BYTE> tmpl = test::TemplateWithPointSize(t, size, static_cast<WORD>(8 * DPI[static_cast<size_t>(band)] / 96));
        FrameProbe dialog(band);
        dialog.InitModalIndirect(reinterpret_cast<const DLGTEMPLATE*>(tmpl.data()));
        HWND hwnd = nullptr;
        RECT close{}, client{};
        FrameSeen seen;
        const std::string shot = "frame_band" + std::to_string(band) + ".png";
        UiScript script(&hwnd, {
            [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
            Pause(120),
            [&] {
                close = test::ChildRect(hwnd, IDCANCEL);
                ::GetClientRect(hwnd, &client);
                // The body sample sits at the client's horizontal centre, 6 pixels above the
                // bottom.
                seen = SeeFrame(hwnd, TITLE_STRIP[static_cast<size_t>(band)], POINT{client.right / 2, client.bottom - 6}, shot);
                test::PostClick(hwnd, IDCANCEL);
                return true;
            },
        }, 5000);
        CHECK(dialog.DoModal() == IDCANCEL);
        CHECK_FALSE(script.TimedOut());
        MESSAGE("screenshot ", shot);
        const SIZE bitmap = BitmapSize(closeBitmaps[static_cast<size_t>(band)]);
        // The close button must sit flush in the top-right corner of the client area and be
        // exactly the size of its band's bitmap.
        CHECK(close.right == client.right);
        CHECK(close.top == 0);
        CHECK(close.right - close.left == bitmap.cx);
        CHECK(close.bottom - close.top == bitmap.cy);
        CheckFrame(seen);
    }
}
