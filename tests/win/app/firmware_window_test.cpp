// The firmware update through the real main window, against the emulated
// processor over TCP and over the fake USB device that an emulator session
// answers: the import, 0x14, the processor's update mode, FC under the
// progress dialog, every block, FE with the sum, FF, the processor's restart
// and the read-back after it, as the emulator's log shows them; the update
// mode at start without an image; a processor that stops asking.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/kestradlg.h"
#include "app/messages.h"
#include "app_fixture.h"
#include "framework/app.h"
#include "framework/prompts.h"
#include "link/frame.h"
#include "link/hid_fake.h"
#include "processor_on_link.h"
#include "presets/firmware_image.h"
#include "presets/setup.h"
#include "res/resource.h"
#include "tools/emulator/session.h"
#include "ui_script.h"

namespace {

using kestra::LinkKind;
using kestra::test::UiScript;
using Step = UiScript::Step;
namespace emu = kestra::emu;

std::string Utf8(const CString& text) { return kestra::test::Narrow(text.GetString()); }

// An image of three blocks of the link and a few bytes, none 0xFF, then its sum.
std::vector<uint8_t> ImageFor(LinkKind link)
{
    const size_t block = link == LinkKind::Tcp ? kestra::FW_BLOCK_TCP : kestra::FW_BLOCK_HID;
    std::vector<uint8_t> image(3 * block + 5);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i % 251);
    image.push_back(kestra::Checksum8(image));
    return image;
}

std::wstring WriteImage(const std::wstring& name, const std::vector<uint8_t>& bytes)
{
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + name;
    FILE* f = _wfopen(path.c_str(), L"wb");
    REQUIRE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

// The main window over one processor, on TCP (the loopback emulator) or on
// USB (a fake device answered by an emulator session, plugged again with the
// boot loader's product id while the processor is in its update mode and
// with the normal one once it restarted), with the emulator's log.
struct FirmwareWindow {
    FirmwareWindow(LinkKind kind, bool bootAtStart, int stallMs) : link(kind), processor(kind)
    {
        kestra::test::PrepareProcess(1033);
        kestra::test::FreshModel();
        if (kind == LinkKind::Hid) {
            if (bootAtStart)
                processor.WithProcessor([](emu::Processor& p) { p.SetBootMode(true); });
            Replug();
        }
        kestra::KestraDlgOptions options = kestra::test::OptionsFor(processor.TcpPort(), processor.Hid());
        options.firmwareStallMs = stallMs;
        dlg = std::make_unique<kestra::CKestraDlg>(nullptr, options);
        app.m_pMainWnd = dlg.get();
    }
    ~FirmwareWindow()
    {
        app.m_pMainWnd = nullptr;
        processor.Stop();
    }

    void WithProcessor(const std::function<void(emu::Processor&)>& f) { processor.WithProcessor(f); }

    // The USB device as the processor shows itself now: a new device after
    // a restart into or out of the boot loader.
    void Replug()
    {
        bool boot = false, restarted = false;
        processor.WithUsbSession([&](emu::Session& session) {
            boot = session.ShowsBootProductId();
            restarted = session.Closed();
            if (restarted)
                session.Reconnect();
        });
        if (plugged && boot == pluggedBoot && !restarted)
            return;
        if (plugged)
            processor.Hid().Unplug(pluggedPath);
        pluggedPath = "dsp-" + std::to_string(++plugs);
        pluggedBoot = boot;
        plugged = true;
        processor.PlugUsb(pluggedPath, boot ? kestra::HID_PRODUCT_ID_BOOT : kestra::HID_PRODUCT_ID);
    }
    // A script step that follows the USB processor's restarts; done at once.
    Step FollowUsb()
    {
        return [this] {
            if (link == LinkKind::Hid)
                Replug();
            return true;
        };
    }

    // Log lines of commands the processor received whose meaning holds this text.
    int Received(const std::string& meaning)
    {
        return processor.CountLog([&](const std::string& line) {
            return line.rfind("rx ", 0) == 0 && line.find(meaning) != std::string::npos;
        });
    }
    std::string Status() { return kestra::test::ItemText(hwnd, IDC_FIRMWARE_STATUS); }
    bool DialogOpen() { return !kestra::test::OtherVisibleDialogs(hwnd).empty(); }

    LinkKind link;
    kestra::test::ProcessorOnLink processor;
    std::string pluggedPath;
    bool plugged = false, pluggedBoot = false;
    int plugs = 0;
    std::unique_ptr<kestra::CKestraDlg> dlg;
    CWinApp app;
    HWND hwnd = nullptr;
};

// Every box and file dialog answered: the file dialog with `image` (none:
// Cancel), every box with OK; what they asked is kept.
struct Answers {
    std::mutex mutex;
    std::vector<std::string> boxes;
    int fileDialogs = 0;
    std::wstring image;
    kestra::fw::ScopedPrompts prompts{kestra::fw::Prompts{
        [this](const kestra::fw::MessageBoxRequest& r) {
            std::lock_guard lock(mutex);
            boxes.push_back(Utf8(r.text));
            return IDOK;
        },
        [this](const kestra::fw::FileDialogRequest&, CString& path) {
            std::lock_guard lock(mutex);
            ++fileDialogs;
            path = image.c_str();
            return !image.empty();
        }}};
    int Count(UINT id)
    {
        const std::string text = kestra::test::StringIn(id, 1033);
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count(boxes.begin(), boxes.end(), text));
    }
};

// Every text the window's firmware status was given, in order: a transfer of
// a few blocks can end before a step of the script gets to read the text it
// showed meanwhile. One control at a time; it stays watched until the modal
// window that holds it is gone.
struct StatusTexts {
    static void Watch(HWND control)
    {
        texts.clear();
        next = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_SETTEXT)
            texts.push_back(kestra::test::Narrow(lp ? reinterpret_cast<const wchar_t*>(lp) : L""));
        return ::CallWindowProcW(next, hwnd, msg, wp, lp);
    }
    static inline std::vector<std::string> texts;
    static inline WNDPROC next = nullptr;
};

std::string Name(int type, int variant)
{
    const std::u16string_view n = kestra::FirmwareImageName(type, variant);
    return std::string(n.begin(), n.end());
}

}  // namespace

TEST_CASE("firmware update from Setup's firmware button, over TCP and over USB")
{
    for (LinkKind kind : {LinkKind::Tcp, LinkKind::Hid}) {
        CAPTURE(kind == LinkKind::Tcp ? "tcp" : "usb");
        FirmwareWindow w(kind, false, kestra::FIRMWARE_STALL_MS);
        int type = 0, variant = 0;
        w.WithProcessor([&](emu::Processor& p) {
            type = p.DeviceType();
            variant = p.DeviceVariant();
        });
        const std::vector<uint8_t> image = ImageFor(kind);
        const std::string name = Name(type, variant);
        Answers answers;
        answers.image = WriteImage(std::wstring(name.begin(), name.end()), image);
        struct Seen {
            std::string updated, after;
            bool progressShown = false, dialogClosed = false;
            int readsBefore = 0;
        } seen;
        HWND& hwnd = w.hwnd;
        std::vector<Step> steps = {
            [&] { hwnd = w.dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
            [&] { return kestra::g_model.eqUser3Valid == 1 && !w.DialogOpen(); },
            kestra::test::Do([&] {
                StatusTexts::Watch(::GetDlgItem(hwnd, IDC_FIRMWARE_STATUS));
                ::PostMessageW(hwnd, kestra::WM_SETUP_ACTION, kestra::SETUP_FIRMWARE_UPDATE, 0);
            }),
            [&] { return w.Received("enter firmware-update mode") == 1; },
            // The processor restarts into its boot loader: FC, the dialog.
            w.FollowUsb(),
            [&] { return w.Received("begin firmware transfer") == 1; },
            [&] { return w.DialogOpen(); },
            kestra::test::Do([&] {
                seen.progressShown = true;
                // A second announcement while the update runs.
                ::PostMessageW(hwnd, kestra::WM_DEVICE_BOOTMODE, 0, 0);
            }),
            [&] { return !w.DialogOpen(); },
            kestra::test::Do([&] {
                seen.dialogClosed = true;
                seen.readsBefore = w.Received("read EqUser2");
            }),
            // The processor restarts with its new firmware and is read back.
            w.FollowUsb(),
            [&] { return w.Status() == kestra::test::StringIn(IDS_FW_UPDATED, 1033); },
            kestra::test::Do([&] { seen.updated = w.Status(); }),
            [&] { w.FollowUsb()(); return w.Received("read EqUser2") > seen.readsBefore; },
            [&] { return w.Status().empty(); },
            kestra::test::Do([&] { seen.after = w.Status(); }),
            kestra::test::Do([&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); }),
        };
        UiScript script(&hwnd, steps, 60000);
        w.dlg->DoModal();
        CHECK_FALSE(script.TimedOut());
        CAPTURE(script.StepReached());
        const size_t block = kind == LinkKind::Tcp ? kestra::FW_BLOCK_TCP : kestra::FW_BLOCK_HID;
        CHECK(seen.progressShown);
        CHECK(seen.dialogClosed);
        // "Updating" while the blocks went out, "Updated" once the processor
        // restarted, then nothing once it was read back.
        const std::vector<std::string> shown = StatusTexts::texts;
        const auto updating = std::find(shown.begin(), shown.end(), kestra::test::StringIn(IDS_FW_UPDATING, 1033));
        CHECK(updating != shown.end());
        CHECK(std::find(updating, shown.end(), kestra::test::StringIn(IDS_FW_UPDATED, 1033)) != shown.end());
        CHECK(seen.updated == kestra::test::StringIn(IDS_FW_UPDATED, 1033));
        CHECK(seen.after.empty());
        CHECK(answers.fileDialogs == 1);
        CHECK(answers.boxes.empty());
        CHECK(w.Received("begin firmware transfer") == 1);  // the second announcement was ignored
        for (int b = 0; b < 4; ++b)
            CHECK(w.Received("firmware block " + std::to_string(b) + ",") == 1);
        char sum[40];
        std::snprintf(sum, sizeof sum, "firmware checksum 0x%02X", image.back());
        CHECK(w.Received(sum) == 1);
        CHECK(w.Received("firmware update finished") == 1);
        w.WithProcessor([&](emu::Processor& p) {
            const emu::FirmwareState& fw = p.Firmware();
            CHECK(fw.updatesCompleted == 1);
            CHECK(fw.firmwareLength == image.size() - 1);
            CHECK(fw.data.size() == 4 * block);
            CHECK(std::equal(image.begin(), image.end() - 1, fw.data.begin()));
        });
        CHECK(w.dlg->FirmwareState() == kestra::FirmwareUpdateState::Done);
        CHECK_FALSE(w.dlg->Link().HasFirmwareImage());
        ::DeleteFileW(answers.image.c_str());
    }
}

TEST_CASE("update mode at start without an image: 156, any image name; Cancel ends the program")
{
    for (bool cancel : {false, true}) {
        CAPTURE(cancel);
        FirmwareWindow w(LinkKind::Hid, true, kestra::FIRMWARE_STALL_MS);
        // Another processor's image: the boot loader has not said what it is.
        const std::vector<uint8_t> image = ImageFor(LinkKind::Hid);
        Answers answers;
        std::wstring path = WriteImage(L"system_Gavit.img", image);
        if (!cancel)
            answers.image = path;
        HWND& hwnd = w.hwnd;
        std::vector<Step> steps = {
            [&] { hwnd = w.dlg->GetSafeHwnd(); return hwnd != nullptr; },
            [&] { return answers.fileDialogs == 1; },
        };
        if (!cancel) {
            steps.push_back([&] { w.FollowUsb()(); return w.Received("firmware update finished") == 1; });
            steps.push_back([&] { return !w.DialogOpen(); });
            steps.push_back(kestra::test::Do([&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); }));
        }
        UiScript script(&hwnd, steps, 30000);
        w.dlg->DoModal();
        CHECK_FALSE(script.TimedOut());
        CHECK(answers.fileDialogs == 1);
        CHECK(answers.Count(IDS_IMPORT_FIRMWARE) == 1);
        CHECK(answers.Count(IDS_FW_ERROR_FILE) == 0);
        CHECK(w.Received("enter firmware-update mode") == 0);  // in its update mode already
        CHECK(w.Received("begin firmware transfer") == (cancel ? 0 : 1));
        CHECK_FALSE(w.dlg->LinksRunning());
        ::DeleteFileW(path.c_str());
    }
}

TEST_CASE("a processor that stops asking: the progress dialog closes with a message, the image stays")
{
    FirmwareWindow w(LinkKind::Tcp, false, 1500);
    int type = 0, variant = 0;
    w.WithProcessor([&](emu::Processor& p) {
        type = p.DeviceType();
        variant = p.DeviceVariant();
    });
    const std::string name = Name(type, variant);
    Answers answers;
    answers.image = WriteImage(std::wstring(name.begin(), name.end()), ImageFor(LinkKind::Tcp));
    HWND& hwnd = w.hwnd;
    bool sawDialog = false, imageKept = false;
    kestra::FirmwareUpdateState state = kestra::FirmwareUpdateState::NoImage;
    std::vector<Step> steps = {
        [&] { hwnd = w.dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] { return kestra::g_model.eqUser3Valid == 1 && !w.DialogOpen(); },
        kestra::test::Do([&] { ::PostMessageW(hwnd, kestra::WM_SETUP_ACTION, kestra::SETUP_FIRMWARE_UPDATE, 0); }),
        [&] { return w.Received("enter firmware-update mode") == 1; },
        kestra::test::Do([&] { w.processor.Tcp().SetSilent(true); }),
        kestra::test::Do([&] { ::PostMessageW(hwnd, kestra::WM_DEVICE_BOOTMODE, 0, 0); }),
        [&] { return w.DialogOpen(); },
        kestra::test::Do([&] { sawDialog = true; }),
        [&] { return answers.Count(IDS_FW_STALLED) == 1; },
        [&] { return !w.DialogOpen(); },
        kestra::test::Do([&] {
            imageKept = w.dlg->Link().HasFirmwareImage() && w.dlg->Link().fwUpdateMode.load() == 1;
            state = w.dlg->FirmwareState();
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }),
    };
    UiScript script(&hwnd, steps, 30000);
    w.dlg->DoModal();
    CHECK_FALSE(script.TimedOut());
    CHECK(sawDialog);
    CHECK(answers.Count(IDS_FW_STALLED) == 1);
    CHECK(imageKept);
    CHECK(state == kestra::FirmwareUpdateState::Stalled);
    ::DeleteFileW(answers.image.c_str());
}
