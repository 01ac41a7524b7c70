// A firmware update through the connected main window whose processor drops
// the TCP connection in the middle and goes away: the progress dialog closes
// with its own message, never as done, and the firmware status says the
// update was interrupted while the processor is away; back in its update
// mode, the processor gets the whole image held in memory again, and the
// status ends "Updated". Every text the status showed is recorded as it is
// set. The message box and the status are photographed in a few languages.
#include <doctest/doctest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app_fixture.h"
#include "connected_window.h"
#include "framework/prompts.h"
#include "link/frame.h"
#include "presets/firmware_image.h"
#include "presets/setup.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

namespace {

using kestra::test::ConnectedWindow;
using kestra::test::CutText;
using kestra::test::Do;
using kestra::test::StringIn;
using kestra::test::UiScript;
using kestra::test::WaitFor;
namespace emu = kestra::emu;

constexpr int BLOCKS = 20;
// The connection closes when the processor asks for this block.
constexpr uint32_t CUT_AT_BLOCK = 8;

// Every text set on a control of this thread, in order, as it is set.
class TextLog {
public:
    explicit TextLog(HWND control) : m_control(control)
    {
        ::SetWindowSubclass(control, &TextLog::Proc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~TextLog()
    {
        if (::IsWindow(m_control))
            ::RemoveWindowSubclass(m_control, &TextLog::Proc, 1);
    }
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;

    // The texts with repeats of the one before left out.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (const std::string& text : m_texts)
            if (shown.empty() || shown.back() != text)
                shown.push_back(text);
        return shown;
    }
    bool Showed(const std::string& text) const
    {
        return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end();
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        if (message == WM_SETTEXT)
            reinterpret_cast<TextLog*>(self)->m_texts.push_back(
                kestra::test::Narrow(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L""));
        return ::DefSubclassProc(hwnd, message, wParam, lParam);
    }

    HWND m_control;
    std::vector<std::string> m_texts;
};

std::vector<uint8_t> Image()
{
    std::vector<uint8_t> image(BLOCKS * kestra::FW_BLOCK_TCP - kestra::FW_BLOCK_TCP / 2);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
    image.push_back(kestra::Checksum8(image));
    return image;
}

// The image under the name the emulated processor's model asks for.
std::wstring WriteImage(ConnectedWindow& w, const std::vector<uint8_t>& bytes)
{
    int type = 0, variant = 0;
    w.emulator.WithProcessor([&](emu::Processor& p) {
        type = p.DeviceType();
        variant = p.DeviceVariant();
    });
    const std::u16string_view name = kestra::FirmwareImageName(type, variant);
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + std::wstring(name.begin(), name.end());
    FILE* f = _wfopen(path.c_str(), L"wb");
    REQUIRE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

// A script step: the update started from Setup's firmware button, the
// processor set to close its connection when it asks for block CUT_AT_BLOCK
// and to stay away after it.
UiScript::Step StartUpdateThatLosesItsLink(ConnectedWindow& w)
{
    return Do([&w] {
        w.emulator.SetFaults({{emu::FaultKind::Close, 0xFF, CUT_AT_BLOCK, 1}});
        w.emulator.AwayAfterNextClose();
        ::PostMessageW(w.hwnd, kestra::WM_SETUP_ACTION, kestra::SETUP_FIRMWARE_UPDATE, 0);
    });
}

int Received(const std::vector<std::string>& log, const std::string& meaning)
{
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.rfind("rx ", 0) == 0 && line.find(meaning) != std::string::npos;
    }));
}

// A message box's text: its one static.
std::string BoxText(HWND box)
{
    wchar_t text[1024] = L"";
    ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
    return kestra::test::Narrow(text);
}

}  // namespace

TEST_CASE("firmware update whose processor drops the connection: its message, interrupted, then the restart to Updated")
{
    ConnectedWindow w;
    const std::vector<uint8_t> image = Image();
    const std::wstring path = WriteImage(w, image);
    const std::string linkLost = StringIn(IDS_FW_LINK_LOST, 1033);
    const std::string interrupted = StringIn(IDS_FW_INTERRUPTED, 1033);
    const std::string updating = StringIn(IDS_FW_UPDATING, 1033);
    const std::string updated = StringIn(IDS_FW_UPDATED, 1033);

    // What the window showed while its message box held the user.
    struct AtBox {
        std::string text, status;
        bool processorAway = false, updateMode = true, imageKept = false;
    };
    std::vector<AtBox> boxes;
    int fileDialogs = 0;
    kestra::fw::ScopedPrompts prompts{kestra::fw::Prompts{
        [&](const kestra::fw::MessageBoxRequest& r) {
            boxes.push_back({kestra::test::Narrow(r.text.GetString()),
                             kestra::test::ItemText(w.hwnd, IDC_FIRMWARE_STATUS), w.emulator.Away(),
                             w.dlg->Link().fwUpdateMode.load() != 0, w.dlg->Link().HasFirmwareImage()});
            return IDOK;
        },
        [&](const kestra::fw::FileDialogRequest&, CString& chosen) {
            ++fileDialogs;
            chosen = path.c_str();
            return true;
        }}};

    std::unique_ptr<TextLog> status;
    struct Away {
        std::string status;
        bool stillAway = false, updateMode = true, imageKept = false;
        kestra::FirmwareUpdateState state = kestra::FirmwareUpdateState::NoImage;
    } away;
    std::vector<UiScript::Step> steps = w.UntilReadBack();
    steps.push_back(w.RecordLog());
    steps.push_back(Do([&] { status = std::make_unique<TextLog>(::GetDlgItem(w.hwnd, IDC_FIRMWARE_STATUS)); }));
    steps.push_back(StartUpdateThatLosesItsLink(w));
    steps.push_back([&] { return !boxes.empty() && kestra::test::OtherVisibleDialogs(w.hwnd).empty(); });
    // The user has read the message; the processor is still off for a while,
    // longer than the program takes to try the connection again.
    steps.push_back(kestra::test::Pause(1500));
    steps.push_back(Do([&] {
        away.status = kestra::test::ItemText(w.hwnd, IDC_FIRMWARE_STATUS);
        away.stillAway = w.emulator.Away();
        away.updateMode = w.dlg->Link().fwUpdateMode.load() != 0;
        away.imageKept = w.dlg->Link().HasFirmwareImage();
        away.state = w.dlg->FirmwareState();
        // Switched on again, its boot loader still waiting for the image.
        w.emulator.SetFaults({});
        w.emulator.WithProcessor([](emu::Processor& p) { p.SetBootMode(true); });
        w.emulator.SetAway(false);
    }));
    steps.push_back([&] { return status->Showed(updated); });
    steps.push_back(Do([&] { ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0); }));
    UiScript script(&w.hwnd, steps, 60000);
    w.dlg->DoModal();
    const std::vector<std::string> log = w.StopLog();
    CHECK_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());

    CHECK(fileDialogs == 1);
    REQUIRE(boxes.size() == 1);
    CHECK(boxes[0].text == linkLost);
    CHECK(boxes[0].status == interrupted);
    CHECK(boxes[0].processorAway);
    CHECK_FALSE(boxes[0].updateMode);
    CHECK(boxes[0].imageKept);
    CHECK(away.status == interrupted);
    CHECK(away.stillAway);
    CHECK_FALSE(away.updateMode);
    CHECK(away.imageKept);
    CHECK(away.state == kestra::FirmwareUpdateState::Interrupted);
    REQUIRE(status);
    CHECK(status->Shown() == std::vector<std::string>{updating, interrupted, updating, updated});

    // Two transfers from FC on; the second one whole, with its sum and FF.
    CHECK(Received(log, "begin firmware transfer") == 2);
    CHECK(Received(log, "firmware block 0,") == 2);
    CHECK(Received(log, "firmware block " + std::to_string(BLOCKS - 1) + ",") == 1);
    char sum[40];
    std::snprintf(sum, sizeof sum, "firmware checksum 0x%02X", image.back());
    CHECK(Received(log, sum) == 1);
    CHECK(Received(log, "firmware update finished") == 1);
    w.emulator.WithProcessor([&](emu::Processor& p) {
        const emu::FirmwareState& fw = p.Firmware();
        CHECK(fw.result == emu::FirmwareResult::Ok);
        CHECK(fw.updatesCompleted == 1);
        CHECK(fw.checksum == image.back());
        CHECK(fw.firmwareLength == image.size() - 1);
        CHECK(std::equal(image.begin(), image.end() - 1, fw.data.begin()));
    });
    CHECK(w.dlg->FirmwareState() == kestra::FirmwareUpdateState::Done);
    CHECK_FALSE(w.dlg->Link().HasFirmwareImage());
    status.reset();
    ::DeleteFileW(path.c_str());
}

// The status control is one the main window's template keeps hidden: its
// text must still fit it. The main window is photographed at 96 and 192 dpi,
// the message box at the screen's DPI.
TEST_CASE("the lost-link message box and the interrupted status, photographed in four languages at 96 and 192 dpi")
{
    const struct {
        LANGID language;
        const char* tag;
    } languages[] = {{1036, "fr"}, {1033, "en"}, {1031, "de"}, {2052, "zh"}};
    for (const auto& language : languages) {
        for (int dpi : {96, 192}) {
            CAPTURE(language.tag);
            CAPTURE(dpi);
            ConnectedWindow w(dpi, language.language);
            const std::wstring path = WriteImage(w, Image());
            // The real message box; only the file dialog is answered.
            kestra::fw::ScopedPrompts prompts{kestra::fw::Prompts{
                {}, [&](const kestra::fw::FileDialogRequest&, CString& chosen) {
                    chosen = path.c_str();
                    return true;
                }}};
            const std::string suffix = std::string(language.tag) + "_" + std::to_string(dpi);
            const std::string interrupted = StringIn(IDS_FW_INTERRUPTED, language.language);
            HWND box = nullptr;
            const std::string boxExpected = StringIn(IDS_FW_LINK_LOST, language.language);
            std::string boxText, boxName, statusText, cut;
            std::vector<UiScript::Step> steps = w.UntilReadBack();
            steps.push_back(StartUpdateThatLosesItsLink(w));
            // The box, not the progress dialog, which may still be closing
            // when the status already says so.
            steps.push_back([&] {
                for (HWND open : kestra::test::OtherVisibleDialogs(w.hwnd))
                    if (BoxText(open) == boxExpected)
                        box = open;
                return box != nullptr;
            });
            steps.push_back(kestra::test::Pause(300));
            steps.push_back(Do([&] {
                boxText = BoxText(box);
                // The system draws the box at the screen's own DPI, whatever
                // the main window's template was scaled to.
                HDC screen = ::GetDC(nullptr);
                boxName = "fw_link_lost_box_" + std::string(language.tag) + "_" +
                          std::to_string(::GetDeviceCaps(screen, LOGPIXELSX)) + ".png";
                ::ReleaseDC(nullptr, screen);
                kestra::test::CaptureClientAsPainted(box).SavePng(boxName);
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            }));
            steps.push_back([&] { return kestra::test::OtherVisibleDialogs(w.hwnd).empty(); });
            steps.push_back(kestra::test::Pause(300));
            steps.push_back(Do([&] {
                statusText = kestra::test::ItemText(w.hwnd, IDC_FIRMWARE_STATUS);
                cut = CutText(w.hwnd, IDC_FIRMWARE_STATUS);
                kestra::test::CaptureClientAsPainted(w.hwnd).SavePng("fw_interrupted_status_" + suffix + ".png");
                ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
            }));
            // A real box left up would hold the window's loop: it goes first.
            UiScript script(&w.hwnd, steps, 30000, [&] {
                for (HWND open : kestra::test::OtherVisibleDialogs(w.hwnd))
                    ::PostMessageW(open, WM_COMMAND, IDOK, 0);
                ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
            });
            w.dlg->DoModal();
            CHECK_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
            MESSAGE("screenshots ", boxName, ", fw_interrupted_status_", suffix, ".png");
            CHECK(boxText == boxExpected);
            CHECK(statusText == interrupted);
            CHECK_MESSAGE(cut.empty(), cut);
            ::DeleteFileW(path.c_str());
        }
    }
}
