// The input mix-level dialog under wine64: opened from its button in the
// connected main window and driven by posted clicks, characters and keys,
// its levels seen in the model and on the wire; then laid out alone for
// every device type and band and in every language, each control checked
// against the layout and the dialog photographed.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/messages.h"
#include "app_fixture.h"
#include "bitmap_marks.h"
#include "channels/win/delay_dialog_frame.h"
#include "connected_window.h"
#include "gdi_count.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "routing/mix_dialog.h"
#include "routing/mix_levels.h"
#include "routing/win/dialogchinputvol.h"
#include "skin_manifest.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using namespace kestra::test;

namespace {

constexpr std::array<int, 5> BAND_DPI = {96, 120, 144, 168, 192};
constexpr COLORREF BODY = RGB(38, 37, 37);

int Box(int o, int b) { return res::MIX_EDIT_IDS[static_cast<size_t>(o)][static_cast<size_t>(b)]; }
int Slider(int o, int b) { return res::MIX_SLIDER_IDS[static_cast<size_t>(o)][static_cast<size_t>(b)]; }
int RowLabel(int b) { return res::MIX_ROW_LABEL_IDS[0][static_cast<size_t>(b)]; }

int FocusId(HWND dialog)
{
    const HWND focus = ::GetFocus();
    return focus && ::GetParent(focus) == dialog ? ::GetDlgCtrlID(focus) : 0;
}

bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct MixWindow : ConnectedWindow {
    HWND dialog = nullptr;

    uint8_t EqUser2(int i)
    {
        uint8_t b = 0;
        emulator.WithProcessor([&](emu::Processor& p) { b = p.EqUser2()[static_cast<size_t>(i)]; });
        return b;
    }
    void ReportSource(int source)
    {
        emulator.WithProcessor([&](emu::Processor& p) { p.inputSource = source; });
    }
    std::vector<UiScript::Step> Open()
    {
        return {Do([this] { dialog = nullptr; PostClick(hwnd, IDC_INPUT_VOL); }),
                [this] {
                    const auto others = OtherVisibleDialogs(hwnd);
                    if (others.empty()) return false;
                    dialog = others.front();
                    return true;
                },
                Pause(60)};
    }
    UiScript::Step Closed() { return [this] { return OtherVisibleDialogs(hwnd).empty(); }; }
    // A click into a box (which takes the focus and selects all), the
    // characters, and Enter unless told otherwise: all through the queue.
    UiScript::Step Type(int box, const std::string& text, bool enter = true)
    {
        return Do([this, box, text, enter] {
            HWND b = ::GetDlgItem(dialog, box);
            ::PostMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            ::PostMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            for (char ch : text) ::PostMessageW(b, WM_CHAR, static_cast<WPARAM>(ch), 1);
            if (enter) PostKey(b, VK_RETURN);
        });
    }
    int SliderPos(int o, int b) { return static_cast<int>(::SendDlgItemMessageW(dialog, Slider(o, b), TBM_GETPOS, 0, 0)); }
};

struct Commit {
    std::string text, shown;
    int level = -1, slider = -1;
    bool open = false;
};

}  // namespace

TEST_CASE("mix-level dialog in the connected window: focus, commits, drag, keys, closing, a new source, the wire")
{
    MixWindow w;
    const int optL = 8, optR = 9, btL = 10, hi11 = 18;
    struct Seen {
        int focus = -1;
        DWORD selection = 0;
        size_t focusLength = 0;
        LRESULT hitBody = 0;
        std::vector<Commit> commits;
        int thumbLeft = -1, sliderWidth = 0;
        std::vector<std::pair<std::string, int>> drag;  // text and level at each move
        std::vector<int> dragPositions;
        int typedThenRight = -1, focusAfterRight = 0, focusAfterPageDown = 0, focusAfterLeft = 0;
        bool stillEnabled = false, stillDisabled = false, btLabelWhite = false, optLabelWhite = true;
        bool bandOnBt = false, bodyOnOpt = false, litKept = false, btPlain = false;
        int levelAfterEsc = -1, levelTypedAtEsc = -1, focusReopened = 0, levelAfterClose = -1;
        uint8_t byte143 = 0, byte347 = 0;
    } s;
    std::vector<std::string> log;

    std::vector<UiScript::Step> steps = w.UntilReadBack();
    const auto add = [&](std::vector<UiScript::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
    add({Do([&] {
             w.ReportSource(5);
             w.emulator.SetLog([&](std::string_view line) { log.emplace_back(line); });
         }),
         WaitFor([] { return g_model.inputSource == 5; }, 20000)});

    // Optical: the focus in (CH1, Opt-L), all of its text selected.
    add(w.Open());
    add({Do([&] {
        s.focus = FocusId(w.dialog);
        s.selection = static_cast<DWORD>(::SendDlgItemMessageW(w.dialog, Box(0, optL), EM_GETSEL, 0, 0));
        s.focusLength = ItemText(w.dialog, Box(0, optL)).size();
        s.hitBody = HitBody(w.dialog);
    })});

    // Typed texts into (CH6, Opt-R), each committed with Enter.
    const auto commit = [&](const std::string& text, std::function<void()> before = {}) {
        if (before) add({Do(before)});
        add({w.Type(Box(5, optR), text), Pause(60), Do([&, text] {
                 Commit c;
                 c.text = text;
                 c.shown = ItemText(w.dialog, Box(5, optR));
                 c.level = GetMixLevel(g_model, 5, 1u << optR);
                 c.slider = w.SliderPos(5, optR);
                 c.open = ::IsWindowVisible(w.dialog) != 0;
                 s.commits.push_back(c);
             })});
    };
    // A stored 7 first, so that a refused text shows that level again.
    commit("-07");
    commit("-60");
    commit("-a");
    commit("oFf");
    add({Do([&] {
        HWND slider = ::GetDlgItem(w.dialog, Slider(5, optR));
        RECT thumb{}, track{};
        ::GetWindowRect(::GetWindow(slider, GW_CHILD), &thumb);
        ::GetWindowRect(slider, &track);
        s.thumbLeft = thumb.left - track.left;
        s.sliderWidth = track.right - track.left;
    })});
    commit("0dB");
    // The slider moved behind the model's back: a long text puts it back.
    commit("-12dB", [&] { ::SendDlgItemMessageW(w.dialog, Slider(5, optR), TBM_SETPOS, TRUE, 30); });
    commit("-17");
    add({WaitFor([&] { return w.EqUser2(143) == 0x11; }, 20000), Do([&] { s.byte143 = w.EqUser2(143); })});

    // A drag on (CH6, Opt-L)'s slider: the box follows every notification.
    add({Do([&] {
        HWND slider = ::GetDlgItem(w.dialog, Slider(5, optL));
        RECT thumb{};
        ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        const int y = (thumb.top + thumb.bottom) / 2;
        int x = (thumb.left + thumb.right) / 2;
        ::PostMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    })});
    for (int k = 1; k <= 4; ++k)
        add({Do([&, k] {
                 HWND slider = ::GetDlgItem(w.dialog, Slider(5, optL));
                 RECT thumb{};
                 ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
                 const int y = (thumb.top + thumb.bottom) / 2;
                 ::PostMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(thumb.left + 3 + 6 * k, y));
             }),
             Pause(40), Do([&] {
                 s.drag.emplace_back(ItemText(w.dialog, Box(5, optL)), GetMixLevel(g_model, 5, 1u << optL));
                 s.dragPositions.push_back(w.SliderPos(5, optL));
             })});
    add({Do([&] { ::PostMessageW(::GetDlgItem(w.dialog, Slider(5, optL)), WM_LBUTTONUP, 0, 0); }), Pause(40)});

    // A level typed and Right: stored as the focus moves to CH4; Page Down
    // wraps from Opt-R to Opt-L; Left in CH1 goes to CH16.
    add({w.Type(Box(2, optR), "-9", false), Pause(40), Do([&] { PostKey(::GetDlgItem(w.dialog, Box(2, optR)), VK_RIGHT); }),
         Pause(60), Do([&] {
             s.typedThenRight = GetMixLevel(g_model, 2, 1u << optR);
             s.focusAfterRight = FocusId(w.dialog);
             PostKey(::GetDlgItem(w.dialog, Box(3, optR)), VK_NEXT);
         }),
         Pause(60), Do([&] { s.focusAfterPageDown = FocusId(w.dialog); })});
    // Left four times from CH4: CH3, CH2, CH1, then round to CH16.
    for (int k = 0; k < 4; ++k)
        add({Do([&] { PostKey(::GetFocus(), VK_LEFT); }), Pause(60)});
    add({Do([&] { s.focusAfterLeft = FocusId(w.dialog); })});

    // The processor reports Bluetooth while the dialog is open: only the band
    // and the label colours move.
    add({Do([&] { w.ReportSource(3); }), WaitFor([] { return g_model.inputSource == 3; }, 20000), Pause(100),
         Do([&] {
             const ClientPixels shot = CaptureClient(w.dialog);
             shot.SavePng(ShotPath("mix_dialog_source_changed"));
             s.stillEnabled = ::IsWindowEnabled(::GetDlgItem(w.dialog, Box(0, optL))) != 0;
             s.stillDisabled = ::IsWindowEnabled(::GetDlgItem(w.dialog, Box(0, btL))) == 0;
             s.btLabelWhite = AnyPixel(shot, ChildRect(w.dialog, RowLabel(btL)), RGB(255, 255, 255));
             s.optLabelWhite = AnyPixel(shot, ChildRect(w.dialog, RowLabel(optL)), RGB(255, 255, 255));
             const RECT bt = ChildRect(w.dialog, Box(0, btL)), opt = ChildRect(w.dialog, Box(0, optL));
             s.bandOnBt = shot.At(3, bt.top) == RGB(26, 24, 24);
             s.bodyOnOpt = shot.At(3, opt.top) == BODY;
             s.litKept = AnyPixel(shot, ChildRect(w.dialog, Slider(1, optL)), SKIN_MIX_GROOVE_LIT);
             s.btPlain = !AnyPixel(shot, ChildRect(w.dialog, Slider(1, btL)), SKIN_MIX_GROOVE_LIT);
         })});

    // Esc with a text typed and not committed: the box commits as it loses the focus.
    add({w.Type(Box(2, optL), "-33", false), Pause(40), Do([&] { PostKey(::GetDlgItem(w.dialog, Box(2, optL)), VK_ESCAPE); }),
         w.Closed(), Do([&] {
             s.levelAfterEsc = GetMixLevel(g_model, 5, 1u << optR);
             s.levelTypedAtEsc = GetMixLevel(g_model, 2, 1u << optL);
         })});
    // Opened again with Bluetooth: the focus in (CH1, BT-L); the close button keeps a change.
    add(w.Open());
    add({Do([&] { s.focusReopened = FocusId(w.dialog); }), w.Type(Box(0, btL), "-21"), Pause(40),
         Do([&] { PostClick(w.dialog, IDCANCEL); }), w.Closed(),
         Do([&] { s.levelAfterClose = GetMixLevel(g_model, 0, 1u << btL); })});

    // High Level: "-42" in (CH2, Hi.11) travels in byte 347.
    add({Do([&] { w.ReportSource(1); }), WaitFor([] { return g_model.inputSource == 1; }, 20000)});
    add(w.Open());
    add({w.Type(Box(1, hi11), "-42"), Pause(40), Do([&] { PostKey(w.dialog, VK_ESCAPE); }), w.Closed(),
         WaitFor([&] { return w.EqUser2(347) == 0x2A; }, 20000), Do([&] { s.byte347 = w.EqUser2(347); })});

    steps.push_back([&] { ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0); return true; });

    UiScript script(&w.hwnd, std::move(steps), 400000);
    w.dlg->DoModal();
    w.emulator.SetLog({});
    std::vector<std::string> told;
    w.emulator.WithProcessor([&](emu::Processor&) { told = log; });
    CHECK_FALSE(script.TimedOut());
    CAPTURE(script.StepReached());

    CHECK(s.focus == Box(0, optL));
    CHECK(LOWORD(s.selection) == 0);
    CHECK(HIWORD(s.selection) == s.focusLength);
    CHECK(s.hitBody == HTCAPTION);

    struct Expect {
        const char* shown;
        int level, slider;
    };
    const Expect expected[] = {{"-7dB", 7, 7}, {"-7dB", 7, 7}, {"-7dB", 7, 7},    {"-60dB", 60, 60},
                               {"0dB", 0, 0},  {"0dB", 0, 0},  {"-17dB", 17, 17}};
    REQUIRE(s.commits.size() == std::size(expected));
    for (size_t i = 0; i < s.commits.size(); ++i) {
        CAPTURE(s.commits[i].text);
        CHECK(s.commits[i].shown == expected[i].shown);
        CHECK(s.commits[i].level == expected[i].level);
        CHECK(s.commits[i].slider == expected[i].slider);
        CHECK(s.commits[i].open);  // Enter never closes
    }
    CHECK(s.thumbLeft > s.sliderWidth / 2);
    CHECK(s.byte143 == 0x11);

    REQUIRE(s.drag.size() == 4);
    CHECK(s.dragPositions.back() > s.dragPositions.front());
    for (size_t k = 0; k < s.drag.size(); ++k) {
        CAPTURE(k);
        CHECK(s.drag[k].second == s.dragPositions[k]);
        CHECK(s.drag[k].first == (s.dragPositions[k] ? "-" + std::to_string(s.dragPositions[k]) + "dB" : "0dB"));
    }

    CHECK(s.typedThenRight == 9);
    CHECK(s.focusAfterRight == Box(3, optR));
    CHECK(s.focusAfterPageDown == Box(3, optL));
    CHECK(s.focusAfterLeft == Box(15, optL));

    CHECK(s.stillEnabled);
    CHECK(s.stillDisabled);
    CHECK(s.btLabelWhite);
    CHECK_FALSE(s.optLabelWhite);
    CHECK(s.bandOnBt);
    CHECK(s.bodyOnOpt);
    CHECK(s.litKept);
    CHECK(s.btPlain);

    CHECK(s.levelAfterEsc == 17);
    CHECK(s.levelTypedAtEsc == 33);
    CHECK(s.focusReopened == Box(0, btL));
    CHECK(s.levelAfterClose == 21);
    CHECK(s.byte347 == 0x2A);

    // The wire as the processor's log tells it: the last window written
    // before each byte changed is the one that carried it.
    const auto carriedBy = [&](const std::string& change) {
        const std::string write = "write EqUser2 window at ";
        const auto at = std::find(told.begin(), told.end(), change);
        int window = -1;
        for (auto it = told.begin(); it != at; ++it)
            if (const size_t found = it->find(write); found != std::string::npos)
                window = std::atoi(it->c_str() + found + write.size());
        return at == told.end() ? -2 : window;
    };
    CHECK(carriedBy("-- byte 143 17") == 112);
    CHECK(carriedBy("-- byte 347 42") == 336);
}

namespace {

// A control's text as its own font draws it.
SIZE TextExtent(HWND control)
{
    wchar_t text[64] = {};
    const int n = ::GetWindowTextW(control, text, 64);
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, n, &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return extent;
}

struct Layout {
    int type, band, source;
    LANGID language;
};

// Runs the dialog alone, checks every control against the layout, that the
// row labels hold their texts and stand clear of the cells, and photographs it.
void CheckAndPhotograph(const Layout& c)
{
    PrepareProcess(c.language);
    FreshModel();
    g_model.deviceType = c.type;
    g_model.inputSource = c.source;
    g_dpiX = BAND_DPI[static_cast<size_t>(c.band)];
    g_dialogTitleHeight = DialogTitleHeight(g_dpiX);
    SetMixLevel(g_model, 0, 1, 12);
    SetMixLevel(g_model, 1, 1u << 10, 60);
    CString names[CHANNEL_COUNT];
    for (int o = 0; o < CHANNEL_COUNT; ++o) names[o].Format(L"CH%d", o + 1);
    names[1] = L"左前";
    CDialogChInputVol dialog(names);

    HWND hwnd = nullptr;
    std::vector<std::string> wrong;
    SIZE client{};
    SIZE screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    int focus = -1;
    MixDialogLayout expected;
    UiScript script(&hwnd, {
        [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            RECT cr{};
            ::GetClientRect(hwnd, &cr);
            client = {cr.right, cr.bottom};
            focus = FocusId(hwnd);
            const RECT label0 = ChildRect(hwnd, RowLabel(0));
            expected = LayOutMixDialog(g_model, {c.type, g_dpiX, c.source, DelayDialogCloseSize(),
                                                 {label0.right - label0.left, label0.bottom - label0.top}});
            // The layout lists 16 headers, 20 row labels, then the boxes and the sliders.
            constexpr size_t FIRST_CELL = CHANNEL_COUNT + INPUT_COUNT;
            std::vector<RECT> cells;
            for (size_t i = 0; i < expected.places.size(); ++i) {
                const MixPlace& p = expected.places[i];
                const HWND item = ::GetDlgItem(hwnd, p.id);
                const RECT r = ChildRect(hwnd, p.id);
                const bool shown = item && ::IsWindowVisible(item);
                bool ok = shown == p.shown;
                if (p.shown) {
                    ok = ok && r.left == p.rect.x && r.top == p.rect.y;
                    if (p.move == Move::PositionAndSize)
                        ok = ok && r.right - r.left == p.rect.w && r.bottom - r.top == p.rect.h;
                    if (i >= FIRST_CELL) ok = ok && (::IsWindowEnabled(item) != 0) == p.enabled;
                    if (i >= FIRST_CELL || i < CHANNEL_COUNT) cells.push_back(r);
                }
                if (!ok) wrong.push_back("place " + std::to_string(p.id));
            }
            // Row labels: their texts whole in their font, clear of every cell and header.
            for (int b = 0; b < INPUT_COUNT; ++b) {
                const MixPlace& p = *expected.Find(RowLabel(b));
                if (!p.shown) continue;
                const RECT r = ChildRect(hwnd, p.id);
                if (ItemText(hwnd, p.id) != StringIn(static_cast<UINT>(p.stringId), c.language))
                    wrong.push_back("text of " + std::to_string(p.id));
                const SIZE extent = TextExtent(::GetDlgItem(hwnd, p.id));
                if (extent.cx > r.right - r.left || extent.cy > r.bottom - r.top)
                    wrong.push_back("label " + std::to_string(b) + " too small");
                for (const RECT& cell : cells)
                    if (Overlap(r, cell)) wrong.push_back("label " + std::to_string(b) + " over a cell");
            }
            // The longest levels the boxes hold whole inside their margins.
            for (int box : {Box(0, 0), Box(1, 10)}) {
                HWND item = ::GetDlgItem(hwnd, box);
                RECT format{};
                ::SendMessageW(item, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
                if (TextExtent(item).cx > format.right - format.left)
                    wrong.push_back("text of box " + std::to_string(box) + " cut: " + std::to_string(TextExtent(item).cx) + " in " + std::to_string(format.right - format.left));
            }
            const RECT title = ChildRect(hwnd, IDC_MIX_TITLE);
            if (Overlap(title, ChildRect(hwnd, IDCANCEL)) || title.bottom > expected.places.front().rect.y)
                wrong.push_back("title");
            const std::string name = "mix_dialog_type" + std::to_string(c.type) + "_band" + std::to_string(c.band) +
                                     "_source" + std::to_string(c.source) + "_" + std::to_string(c.language);
            CaptureClientAsPainted(hwnd).SavePng(ShotPath(name));
            ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
    }, 60000);
    dialog.DoModal();
    CAPTURE(c.type);
    CAPTURE(c.band);
    CAPTURE(c.source);
    CAPTURE(c.language);
    CHECK_FALSE(script.TimedOut());
    CHECK_MESSAGE(wrong.empty(), wrong.size() << " wrong, first: " << (wrong.empty() ? "" : wrong.front()));
    CHECK(client.cx == expected.client.cx);
    CHECK(client.cy == expected.client.cy);
    // With no cell of the source to start in, no entry box has the focus.
    if (expected.firstFocus)
        CHECK(focus == expected.firstFocus);
    else
    {
        const bool onABox = focus >= res::MIX_EDIT_IDS[0][0] && focus <= res::MIX_EDIT_IDS[15][19];
        CHECK_FALSE(onABox);
    }
    // The photograph needs the whole dialog on the screen.
    CHECK(screen.cx >= client.cx);
    CHECK(screen.cy >= client.cy);
}

}  // namespace

TEST_CASE("the mix-level dialog for every device type and band in Chinese, and at 96 dpi in every language; no GDI object left over")
{
    const int savedDpi = g_dpiX, savedTitle = g_dialogTitleHeight;
    // A source per type that shows its own texts and band: Bluetooth on 6,
    // Coaxial (lit, nothing enabled) on 8, AUX on 10, Low Level on 12, High on 16.
    const std::array<std::pair<int, int>, 5> types = {
        {{DEVICE_6CH, 3}, {DEVICE_8CH, 8}, {DEVICE_10CH, 2}, {DEVICE_12CH, 7}, {DEVICE_16CH, 1}}};
    // The dialog keeps some pictures once per DPI band and type (its close
    // button's among them), loaded at the first opening there: the first five
    // openings meet every band and every type, so the count after them holds
    // whatever ran before this case. The twenty openings after them, every
    // band and type among them again, must leave it as it was.
    std::vector<Layout> layouts;
    for (int band = 0; band < 5; ++band)
        layouts.push_back({types[band].first, band, types[band].second, 2052});
    for (int band = 0; band < 5; ++band)
        for (size_t t = 0; t < types.size(); ++t)
            if (static_cast<int>(t) != band) layouts.push_back({types[t].first, band, types[t].second, 2052});
    // Each language once, with the coaxial texts or the low-level ones.
    layouts.push_back({DEVICE_16CH, 0, 8, 1033});
    layouts.push_back({DEVICE_12CH, 0, 7, 1031});
    layouts.push_back({DEVICE_16CH, 0, 8, 1036});
    layouts.push_back({DEVICE_12CH, 0, 7, 1040});
    const size_t warmed = 5;
    int gdiWarmed = 0, gdiAfterChinese = 0;
    for (size_t i = 0; i < layouts.size(); ++i) {
        CheckAndPhotograph(layouts[i]);
        if (i + 1 == warmed) gdiWarmed = GdiObjectCount();
        if (i + 1 < layouts.size() && layouts[i + 1].language != 2052 && layouts[i].language == 2052)
            gdiAfterChinese = GdiObjectCount();
    }
    CHECK(gdiAfterChinese == gdiWarmed);
    g_dpiX = savedDpi;
    g_dialogTitleHeight = savedTitle;
    PrepareProcess(1033);
}
