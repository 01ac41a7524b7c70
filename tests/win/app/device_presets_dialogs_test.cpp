// The small dialogs of the device presets and of channel renaming, and the
// Preset Manager, on their own: at every DPI band (the template's font scaled as that screen would)
// and at 96 dpi in each interface language, their texts whole, their
// toggles sized from the band's bitmap, their body dragged; each one
// photographed.
#include <doctest/doctest.h>

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/kestra.h"
#include "app/kestradlg.h"
#include "controls/secondarydialog.h"
#include "app_fixture.h"
#include "framework/prompts.h"
#include "framework/resources.h"
#include "link/device_link.h"
#include "presets/win/dialogfile.h"
#include "presets/win/preset_dialogs.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using kestra::test::CutText;
using kestra::test::ItemText;
using kestra::test::Pause;
using kestra::test::UiScript;

namespace {

// Both arrays are indexed by band: band 0 is 96 dpi with a 32-pixel title strip, band 4 is 192 dpi
// with 66.
constexpr std::array<int, 5> DPI = {96, 120, 144, 168, 192};
constexpr std::array<int, 5> TITLE_STRIP = {32, 41, 50, 56, 66};

void UseBand(size_t band, LANGID language)
{
    test::PrepareProcess(language);
    // The dialogs read these globals, so every dialog opened after this sees the band's DPI and
    // title height.
    g_dpiX = DPI[band];
    g_dialogTitleHeight = TITLE_STRIP[band];
}

std::vector<BYTE> BandTemplate(UINT id, size_t band)
{
    DWORD size = 0;
    const void* t = fw::LoadResourceBytes(AfxGetResourceHandle(), RT_DIALOG, MAKEINTRESOURCEW(id),
                                          AfxGetResourceLanguage(), &size);
    REQUIRE(t);
    // The template's 8-point font scales with the band: 8 * 120 / 96 = 10, and 144, 168 and 192
    // dpi give 12, 14 and 16.
    return fw::DialogTemplateWithPointSize(t, size, static_cast<WORD>(8 * DPI[band] / 96));
}

RECT ChildRect(HWND dialog, int id)
{
    RECT r{};
    HWND child = ::GetDlgItem(dialog, id);
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A button's text as drawn: its string must fit across its face.
std::string CutButton(HWND dialog, int id, UINT stringId)
{
    HWND button = ::GetDlgItem(dialog, id);
    CFont font;
    // The font is built as the secondary dialogs build theirs, at ScaleByDpi(12), and the text
    // comes from the string table, so this measures the button's label rather than its window
    // text.
    CSecondaryDialog::CreateDialogFont(font, ScaleByDpi(12));
    const CString text = LoadAppString(stringId);
    HDC dc = ::GetDC(button);
    HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(font));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(button, dc);
    RECT client{};
    ::GetClientRect(button, &client);
    return extent.cx > client.right ? std::to_string(id) + " \"" + test::Narrow(text.GetString()) + "\"" : std::string();
}

// What a photograph records: texts too wide for their control, the hit-test result and colour at a
// body pixel, the delete toggle and number rectangles, and the statics' texts in the order given.
struct Shot {
    std::string name;
    std::vector<std::string> cut;
    LRESULT hitBody = 0;
    COLORREF body = 0;
    RECT toggle{}, number{};
    std::vector<std::string> texts;
};

// Opens the dialog on its band template, reads it, photographs it and closes it.
template <typename Dialog>
Shot Photograph(Dialog& dialog, UINT templateId, size_t band, const std::string& name,
                const std::vector<int>& statics, const std::vector<std::pair<int, UINT>>& buttons,
                const std::function<void(HWND)>& before = {})
{
    // tmpl stays alive until the function returns, past DoModal, which reads the template handed
    // to InitModalIndirect.
    const std::vector<BYTE> tmpl = BandTemplate(templateId, band);
    dialog.InitModalIndirect(reinterpret_cast<const DLGTEMPLATE*>(tmpl.data()));
    Shot shot;
    shot.name = name;
    HWND hwnd = nullptr;
    UiScript script(&hwnd, {
        [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            // The hook acts on the open dialog before anything is read, so the reads see its
            // effects.
            if (before) before(hwnd);
            return true;
        },
        Pause(150),
        [&] {
            for (int id : statics) {
                shot.texts.push_back(ItemText(hwnd, id));
                if (std::string c = CutText(hwnd, id); !c.empty()) shot.cut.push_back(c);
            }
            for (auto [id, text] : buttons)
                if (std::string c = CutButton(hwnd, id, text); !c.empty()) shot.cut.push_back(c);
            const test::ClientPixels pixels = test::CaptureClient(hwnd);
            pixels.SavePng(name + ".png");
            // The pixel two in from the bottom-left corner lies on the dialog's body; CheckLook
            // expects the dark body colour there.
            shot.body = pixels.At(2, pixels.height - 2);
            POINT free{2, pixels.height - 2};
            ::ClientToScreen(hwnd, &free);
            // Hit-testing that same point must answer HTCAPTION, which makes a drag on the body
            // move the dialog.
            shot.hitBody = ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(free.x, free.y));
            // These two are read from every dialog, but only the delete dialog's values are
            // checked.
            shot.toggle = ChildRect(hwnd, IDC_DELETE_PRESET1);
            shot.number = ChildRect(hwnd, IDC_DELETE_NUMBER1);
            ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
    }, 8000);
    // DoModal returns once the last step posts IDCANCEL.
    dialog.DoModal();
    CHECK_FALSE(script.TimedOut());
    MESSAGE("screenshot ", name, ".png");
    return shot;
}

std::array<NameBytes, PRESET_SLOTS> SomeNames()
{
    // All slots are zero-filled; slot 2 gets "Club" with no terminator copied, so the rest of its
    // bytes stay zero.
    std::array<NameBytes, PRESET_SLOTS> names{};
    const char* club = "Club";
    std::copy(club, club + 4, names[2].begin());
    return names;
}

void CheckLook(const Shot& s)
{
    CAPTURE(s.name);
    CHECK_MESSAGE(s.cut.empty(), s.cut.size() << " cut, first: " << (s.cut.empty() ? "" : s.cut[0]));
    CHECK(s.body == RGB(38, 37, 37));
    CHECK(s.hitBody == HTCAPTION);
}

}  // namespace

TEST_CASE("the preset and channel-name dialogs at every band and in every language: texts whole, body dark and dragged")
{
    struct Run {
        size_t band;
        LANGID language;
    };
    std::vector<Run> runs;
    // Five English runs, one per band, then four languages at band 0: nine runs in all.
    for (size_t band = 0; band < DPI.size(); ++band) runs.push_back({band, 1033});
    for (LANGID language : {2052, 1031, 1036, 1040}) runs.push_back({0, language});
    Model model;
    DeviceLink link(model);
    for (const Run& run : runs) {
        CAPTURE(run.band);
        CAPTURE(run.language);
        UseBand(run.band, run.language);
        // For example "_120_1033" for band 1 in English, keeping each photograph's file name
        // unique.
        const std::string suffix = "_" + std::to_string(DPI[run.band]) + "_" + std::to_string(run.language);
        const std::vector<std::pair<int, UINT>> okCancel = {{IDOK, IDS_OK}, {IDCANCEL, IDS_CANCEL}};

        CSaveModeToDsp save(2, SomeNames());
        const Shot saveShot = Photograph(save, IDD_SAVE_MODE_TO_DSP, run.band, "preset_save" + suffix,
                                         {IDC_SAVE_SLOT_LABEL, IDC_SAVE_NAME_LABEL, IDC_PRESET_NAME_EDIT}, okCancel);
        CheckLook(saveShot);
        CHECK(saveShot.texts == std::vector<std::string>{test::StringIn(IDS_CAPTION_ID, run.language),
                                                         test::StringIn(IDS_CAPTION_NAME, run.language), "Club"});

        CImportModeDsp load(2, SomeNames());
        const Shot loadShot = Photograph(load, IDD_IMPORT_MODE_DSP, run.band, "preset_load" + suffix,
                                         {IDC_IMPORT_SLOT_LABEL, IDC_IMPORT_NAME_LABEL, IDC_PRESET_NAME_EDIT}, okCancel);
        CheckLook(loadShot);

        // An acknowledgement left from an earlier opening: this one must not show it.
        link.presetDeleteAck = 1;
        CDialogDelectModeDsp erase(link);
        // OK with nothing chosen, then All: the status stays (no "SUCCESS" from
        // the old acknowledgement), every toggle is on.
        const Shot deleteShot = Photograph(erase, IDD_DELECT_MODE_DSP, run.band, "preset_delete" + suffix,
                                           {IDC_DELETE_STATUS},
                                           {{IDOK, IDS_OK}, {IDCANCEL, IDS_QUIT}, {IDC_DELETE_ALL, IDS_DELETE_ALL}},
                                           [](HWND dialog) {
                                               ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                                               ::SendMessageW(dialog, WM_COMMAND, IDC_DELETE_ALL, 0);
                                           });
        CheckLook(deleteShot);
        CHECK(deleteShot.texts == std::vector<std::string>{test::StringIn(IDS_DELETE_NOTHING_CHOSEN, run.language)});
        // 63 is six low bits set, so All must turn on six toggles.
        CHECK(erase.DeleteMask() == 63);
        CBitmap toggle;
        REQUIRE(toggle.LoadBitmap(static_cast<UINT>(res::HIGH_MIX_OFF_BITMAPS[run.band])));
        const CSize size = toggle.GetSize();
        // The toggle takes exactly the band's bitmap size, and the number beside it is 6 pixels
        // taller.
        CHECK(deleteShot.toggle.right - deleteShot.toggle.left == size.cx);
        CHECK(deleteShot.toggle.bottom - deleteShot.toggle.top == size.cy);
        CHECK(deleteShot.number.bottom - deleteShot.number.top == size.cy + 6);

        // The remaining bytes of the name are zero-initialised.
        NameBytes sub{'S', 'u', 'b'};
        CSaveChannelName rename(3, sub);
        const Shot renameShot = Photograph(rename, IDD_SAVE_CHANNEL_NAME, run.band, "channel_rename" + suffix,
                                           {IDC_CURRENT_CHANNEL_LABEL, IDC_NEW_CHANNEL_LABEL, IDC_CURRENT_CHANNEL_NAME},
                                           okCancel);
        CheckLook(renameShot);
        // Index 2 is the third static in the list, the current name.
        CHECK(renameShot.texts[2] == "Sub");

        // The Preset Manager: its title and seven buttons in the language, the
        // bar hidden while no transfer runs.
        CDialogFile manager(link);
        std::vector<std::pair<int, UINT>> managerButtons;
        for (const PresetManagerButton& b : PRESET_MANAGER_BUTTONS) managerButtons.emplace_back(b.id, b.label);
        // barShown starts true so that, should the hook not run, the check on it fails.
        bool barShown = true, openAfterEnter = false;
        const Shot managerShot = Photograph(manager, IDD_PRESET_MANAGER, run.band, "preset_manager" + suffix,
                                            {IDC_FILE_TITLE}, managerButtons, [&](HWND dialog) {
                                                barShown = ::IsWindowVisible(::GetDlgItem(dialog, IDC_FILE_PROGRESS));
                                                ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);  // Enter
                                                openAfterEnter = ::IsWindowVisible(dialog) != FALSE;
                                            });
        CheckLook(managerShot);
        CHECK(managerShot.texts == std::vector<std::string>{test::StringIn(IDS_PRESET_MANAGER, run.language)});
        CHECK_FALSE(barShown);
        CHECK(openAfterEnter);
    }
}

// A stored name of 20 letters stands whole in the box; OK with it unchanged
// brings the length message once, in the interface language, and the dialog
// stays open; choosing a slot shows that slot's name over what was typed.
TEST_CASE("the save dialog: a stored 20-letter name is refused at OK once and the dialog stays; a slot's name replaces typing")
{
    for (LANGID language : {1033, 1031}) {
        CAPTURE(language);
        UseBand(0, language);
        std::string lengthMessage = test::StringIn(AFX_IDP_PARSE_STRING_SIZE, language);
        REQUIRE(lengthMessage.find("%1") != std::string::npos);
        // The expected message is the framework's string-length text with %1 filled in as 10.
        lengthMessage.replace(lengthMessage.find("%1"), 2, "10");
        std::array<NameBytes, PRESET_SLOTS> names{};
        const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
        // Slot 5 holds 20 letters, and the dialog opens on slot 5.
        std::copy(twenty.begin(), twenty.end(), names[5].begin());
        std::vector<std::string> boxes;
        // Message boxes are caught instead of shown: each text is recorded and answered with IDOK.
        fw::ScopedPrompts prompts{fw::Prompts{[&](const fw::MessageBoxRequest& r) {
            boxes.push_back(test::Narrow(r.text.GetString()));
            return IDOK;
        }, {}}};
        CSaveModeToDsp dialog(5, names);
        HWND hwnd = nullptr;
        std::string shown, afterOk, afterChoice;
        bool openAfterOk = false;
        UiScript script(&hwnd, {
            [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
            [&] { shown = ItemText(hwnd, IDC_PRESET_NAME_EDIT); ::PostMessageW(hwnd, WM_COMMAND, IDOK, 0); return true; },
            Pause(200),
            [&] {
                openAfterOk = ::IsWindowVisible(hwnd) != FALSE;
                afterOk = ItemText(hwnd, IDC_PRESET_NAME_EDIT);
                ::SetDlgItemTextW(hwnd, IDC_PRESET_NAME_EDIT, L"typed");
                ::SendDlgItemMessageW(hwnd, IDC_PRESET_SLOT_LIST, CB_SETCURSEL, 0, 0);
                ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_PRESET_SLOT_LIST, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDC_PRESET_SLOT_LIST)));
                return true;
            },
            [&] { afterChoice = ItemText(hwnd, IDC_PRESET_NAME_EDIT); return afterChoice != "typed"; },
            [&] { ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0); return true; },
        }, 8000);
        CHECK(dialog.DoModal() == IDCANCEL);
        CHECK_FALSE(script.TimedOut());
        CHECK(shown == twenty);
        CHECK(boxes == std::vector<std::string>{lengthMessage});
        CHECK(openAfterOk);
        CHECK(afterOk == twenty);
        // Slot 0's name is all zeros, so choosing it leaves the edit empty.
        CHECK(afterChoice.empty());
        CHECK(dialog.GetSelectedSlot() == 0);
    }
}
