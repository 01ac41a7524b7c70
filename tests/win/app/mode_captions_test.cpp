// The main window's mode captions (save mode, current preset, input source),
// the source combo box and the high-level mix switch that follow the status
// timer, and the About box of the system menu.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/kestradlg.h"
#include "app_fixture.h"
#include "link/hid_fake.h"
#include "loopback_emulator.h"
#include "res/resource.h"
#include "ui_script.h"

using kestra::CKestraDlg;
using kestra::test::ItemText;
using kestra::test::LoopbackEmulator;
using kestra::test::UiScript;

namespace {

// IsWindowVisible is also false when the parent is hidden, so this reflects what the user can see.
bool ShownItem(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }

int SourceComboSelection(HWND dialog)
{
    // CB_GETCURSEL returns CB_ERR, -1, when nothing is selected; the table rows use -1 for that
    // case.
    return static_cast<int>(::SendDlgItemMessageW(dialog, IDC_INPUT_SOURCE, CB_GETCURSEL, 0, 0));
}

struct AboutTexts {
    bool opened = false;
    std::string software, device;
};

// Opens the About box the way the system menu does, reads its version texts
// and closes it again.
std::vector<UiScript::Step> ReadAboutBox(const HWND& main, AboutTexts& out)
{
    // Shared, so the step that finds the box and the step that waits for it to close use the same
    // handle, even though each lambda holds its own copy.
    auto box = std::make_shared<HWND>(nullptr);
    // main and out are taken by reference: the caller's hwnd is filled only by its own first step,
    // and both must outlive the script.
    return {
        [&main] {
            ::PostMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
            return true;
        },
        [&main, &out, box] {
            const std::vector<HWND> dialogs = kestra::test::OtherVisibleDialogs(main);
            // Waits until exactly one other dialog is up; zero means the box has not opened yet.
            if (dialogs.size() != 1)
                return false;
            *box = dialogs[0];
            out.opened = true;
            out.software = ItemText(*box, IDC_ABOUT_SW_VERSION);
            out.device = ItemText(*box, IDC_ABOUT_FW_VERSION);
            ::PostMessageW(*box, WM_COMMAND, IDOK, 0);
            return true;
        },
        [box] { return !::IsWindow(*box); },
    };
}

// The save-mode caption as the given language writes it.
std::string SaveModeText(int number, LANGID language)
{
    // Replaces the first %i with the number, the way a printf-style format would. A text without
    // %i is returned unchanged.
    std::string text = kestra::test::StringIn(IDS_SAVE_MODE, language);
    const size_t at = text.find("%i");
    return at == std::string::npos ? text : text.replace(at, 2, std::to_string(number));
}

// Appends steps, so the About-box steps can be placed between a test's own steps.
std::vector<UiScript::Step> Then(std::vector<UiScript::Step> steps, const std::vector<UiScript::Step>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

}  // namespace

TEST_CASE("start-up writes the mode captions before the links run, the preset one hidden until names arrive")
{
    // Not English: the template's own texts are English.
    constexpr LANGID zh = 2052;
    const auto source = [](UINT name) {
        return kestra::test::StringIn(IDS_SRC_PREFIX, zh) + kestra::test::StringIn(name, zh);
    };
    kestra::test::PrepareProcess(zh);
    kestra::test::FreshModel();
    // The caption names the source last shown, High Level, until a status
    // tick has seen this one.
    kestra::g_model.inputSource = 3;

    kestra::FakeHidTransport hid;
    std::unique_ptr<CKestraDlg> dlg;
    struct AtLinkStart {
        bool seen = false, presetShown = true;
        std::string saveMode, source;
    } at;
    dlg = std::make_unique<CKestraDlg>(nullptr, [&] {
        kestra::KestraDlgOptions o = kestra::test::OptionsFor(kestra::test::DeadPort(), hid);
        o.beforeLinksStart = [&] {
            HWND w = dlg->GetSafeHwnd();
            at.seen = true;
            // Reads the WS_VISIBLE style bit instead of calling IsWindowVisible, because the main
            // window may not be shown yet at this point.
            at.presetShown = (::GetWindowLongW(::GetDlgItem(w, IDC_PRESET_LABEL), GWL_STYLE) & WS_VISIBLE) != 0;
            at.saveMode = ItemText(w, IDC_SAVE_MODE_LABEL);
            at.source = ItemText(w, IDC_SOURCE_MODE_LABEL);
        };
        return o;
    }());

    HWND hwnd = nullptr;
    bool presetShownLater = true;
    AboutTexts about;
    UiScript script(&hwnd, Then({
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] { dlg->Link().saveMode = 6; return true; },
        [&] {
            // The link's save mode 6 appears as 7: the caption counts from one, as the start-up
            // value 1 shows. Input source 3 becomes Bluetooth once a status tick has seen it.
            return ItemText(hwnd, IDC_SAVE_MODE_LABEL) == SaveModeText(7, zh) &&
                   ItemText(hwnd, IDC_SOURCE_MODE_LABEL) == source(IDS_SRC_BLUETOOTH);
        },
        [&] { presetShownLater = ShownItem(hwnd, IDC_PRESET_LABEL); return true; },
    }, Then(ReadAboutBox(hwnd, about), {
        [&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); return true; },
    })), 10000);
    dlg->DoModal();
    // English restored for the tests that follow.
    kestra::test::PrepareProcess(1033);

    CHECK_FALSE(script.TimedOut());
    REQUIRE(at.seen);
    CHECK_FALSE(at.presetShown);
    CHECK(at.saveMode == SaveModeText(1, zh));
    CHECK(at.source == source(IDS_SRC_HIGH_LEVEL));
    CHECK_FALSE(presetShownLater);
    // No processor has identified itself.
    CHECK(about.opened);
    CHECK(about.software == "20_02_220905");
    CHECK(about.device.empty());
}

TEST_CASE("each new input source is named in the source caption, selected in the combo box and sets the mix switch")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    struct Row {
        int deviceType, source;
        const char* caption;
        int item;  // -1: nothing selected
        bool mixShown;
    };
    // Consecutive sources differ: the status tick acts only on a change.
    static constexpr Row ROWS[] = {
        {0, 2, "SRC: AUX", 1, false},
        {0, 3, "SRC: Bluetooth", 2, true},
        {2, 8, "SRC: Coaxial", 5, true},
        {2, 7, "SRC: Low Level", 4, true},
        {4, 8, "SRC: Coaxial", -1, true},
        {4, 5, "SRC: Optical", 3, true},
        {4, 2, "SRC: AUX", 1, true},
        {1, 4, "SRC: Analog BT/AUX2", 3, true},
        {1, 6, "SRC: AUX1&AUX2", -1, true},  // index 5 is past the 8-output list
        {1, 9, "SRC: Invalid", -1, true},
        {1, 1, "SRC: High Level", 0, true},
    };
    struct Seen {
        // -2 marks a row that was never reached; the combo itself reports -1 for no selection.
        int item = -2;
        bool mixSwitch = false, mixLabel = false;
    };
    std::vector<Seen> seen(std::size(ROWS));

    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, kestra::test::OptionsFor(kestra::test::DeadPort(), hid));
    HWND hwnd = nullptr;
    std::vector<UiScript::Step> steps = {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
    };
    for (size_t i = 0; i < std::size(ROWS); ++i) {
        const Row& row = ROWS[i];
        // The row is captured by reference into the static table, which outlives the script. The
        // device type changes first, and the window is laid out again if its layout differs, so
        // the combo already lists that type's sources when the new source is set.
        steps.push_back([&dlg, &row] {
            {
                std::lock_guard lock(dlg->Link().ModelMutex());
                dlg->Link().model().deviceType = row.deviceType;
            }
            // The combo box offers the sources of the type the window is laid out for.
            if (dlg->LastLayout().deviceType != row.deviceType)
                dlg->RelayoutAll();
            std::lock_guard lock(dlg->Link().ModelMutex());
            dlg->Link().model().inputSource = row.source;
            return true;
        });
        // Waits until the status tick has written this row's caption, then records the combo and
        // the mix controls in the same pass.
        steps.push_back([&hwnd, &row, &seen, i] {
            if (ItemText(hwnd, IDC_SOURCE_MODE_LABEL) != row.caption)
                return false;
            // Filled in declaration order: item, mixSwitch, mixLabel.
            seen[i] = {SourceComboSelection(hwnd), ShownItem(hwnd, IDC_HIGH_MIX_CHECK),
                       ShownItem(hwnd, IDC_HIGH_MIX_LABEL)};
            return true;
        });
    }
    steps.push_back([&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); return true; });
    UiScript script(&hwnd, std::move(steps), 15000);
    dlg->DoModal();

    CHECK_FALSE(script.TimedOut());
    for (size_t i = 0; i < std::size(ROWS); ++i) {
        const Row& row = ROWS[i];
        CAPTURE(row.deviceType);
        CAPTURE(row.source);
        CHECK(seen[i].item == row.item);
        CHECK(seen[i].mixSwitch == row.mixShown);
        CHECK(seen[i].mixLabel == row.mixShown);
    }
}

TEST_CASE("a connected processor's preset is named once its names arrived, and its version is in the About box")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    // A name filling all 20 bytes has no terminating zero.
    const std::string slot3 = "Saturday Club Mix 20";
    LoopbackEmulator emulator({}, 1);
    std::string version;
    emulator.WithProcessor([&](kestra::emu::Processor& p) {
        // Slots 0 to 6 get names. std::copy writes only the name's bytes, so slot 3's 20
        // characters fill its field with no zero after them.
        const char* names[] = {"Zero", "One", "Two", slot3.c_str(), "Four", "Five", "Six"};
        for (size_t s = 0; s < std::size(names); ++s) {
            const std::string name = names[s];
            std::copy(name.begin(), name.end(), p.Presets()[s].name.begin());
        }
        // Slot 3, source 2 and save mode 4 should show as the slot 3 name, "SRC: AUX" with combo
        // item 1, and "SaveMode: 5".
        p.presetSlot = 3;
        p.inputSource = 2;
        p.saveMode = 4;
        // Read now, so the About box's device text can be compared with it.
        version = p.VersionText();
    });

    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, kestra::test::OptionsFor(emulator.Port(), hid));
    HWND hwnd = nullptr;
    std::string saveMode, source;
    int sourceItem = -2;
    bool defaultShown = false;
    AboutTexts about;
    const std::string named = "Preset：" + slot3;
    UiScript script(&hwnd, Then({
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            // Waits until the read-back dialog has closed and the preset caption shows the slot 3
            // name, which can happen only once the names have arrived.
            return kestra::test::OtherVisibleDialogs(hwnd).empty() && ShownItem(hwnd, IDC_PRESET_LABEL) &&
                   ItemText(hwnd, IDC_PRESET_LABEL) == named;
        },
        [&] {
            saveMode = ItemText(hwnd, IDC_SAVE_MODE_LABEL);
            source = ItemText(hwnd, IDC_SOURCE_MODE_LABEL);
            sourceItem = SourceComboSelection(hwnd);
            // Slot 0 should then read "Default" rather than its name "Zero", and the caption must
            // stay visible.
            emulator.WithProcessor([](kestra::emu::Processor& p) { p.presetSlot = 0; });
            return true;
        },
        [&] { return ItemText(hwnd, IDC_PRESET_LABEL) == "Default"; },
        [&] { defaultShown = ShownItem(hwnd, IDC_PRESET_LABEL); return true; },
    }, Then(ReadAboutBox(hwnd, about), {
        [&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); return true; },
    })), 20000);
    dlg->DoModal();
    // Stopped once the dialog has closed; the destructor would also stop it.
    emulator.Stop();

    CHECK_FALSE(script.TimedOut());
    CHECK(saveMode == "SaveMode: 5");
    CHECK(source == "SRC: AUX");
    CHECK(sourceItem == 1);
    CHECK(defaultShown);
    CHECK(about.opened);
    CHECK(about.software == "20_02_220905");
    CHECK(about.device == version);
    CHECK_FALSE(version.empty());
}
