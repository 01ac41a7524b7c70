// Presets on the processor, the Preset Manager with its backup, restore and
// preset text files, and channel names through the real main window and its
// dialogs, against the emulated processor over TCP and over the fake
// USB device: each user step is a posted message, and the emulator's log
// shows the bytes that reached the processor.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/kestradlg.h"
#include "app_fixture.h"
#include "framework/app.h"
#include "framework/prompts.h"
#include "link/hid_fake.h"
#include "model/model.h"
#include "presets/preset_text_file.h"
#include "processor_on_link.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "tools/emulator/session.h"
#include "ui_script.h"
#include "window_pixels.h"

using kestra::CKestraDlg;
using kestra::LinkKind;
using kestra::test::ItemText;
using kestra::test::UiScript;
namespace emu = kestra::emu;
namespace res = kestra::res;

namespace {

using Step = UiScript::Step;

// Runs f from the window thread's message loop, as a posted message would:
// the script goes on while a dialog that f opens runs modally.
std::map<UINT_PTR, std::function<void()>>& PostedCalls()
{
    static std::map<UINT_PTR, std::function<void()>> calls;
    return calls;
}

void CALLBACK RunPostedCall(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    auto node = PostedCalls().extract(id);
    if (!node.empty())
        node.mapped()();
}

Step PostCall(std::function<void()> f)
{
    return [f] {
        PostedCalls()[::SetTimer(nullptr, 0, 1, RunPostedCall)] = f;
        return true;
    };
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char item[4];
    for (uint8_t b : bytes) {
        std::snprintf(item, sizeof item, " %02X", b);
        out += item;
    }
    return out;
}

std::vector<uint8_t> Named(uint8_t code, uint8_t index, const std::string& name)
{
    std::vector<uint8_t> p(22, 0);
    p[0] = code;
    p[1] = index;
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 20), p.begin() + 2);
    return p;
}

emu::Name NameOf(const std::string& bytes)
{
    emu::Name name{};
    std::copy(bytes.begin(), bytes.end(), name.begin());
    return name;
}

// The main window over one processor, on TCP or on USB, with the emulator's
// log.
struct PresetWindow {
    PresetWindow(LinkKind kind, std::vector<emu::FaultRule> faults, LANGID language = 1033)
        : link(kind), processor(kind, std::move(faults))
    {
        kestra::test::PrepareProcess(language);
        kestra::test::FreshModel();
        if (kind == LinkKind::Hid)
            processor.PlugUsb("dsp-16ch", kestra::HID_PRODUCT_ID);
        dlg = std::make_unique<CKestraDlg>(nullptr, kestra::test::OptionsFor(processor.TcpPort(), processor.Hid()));
        app.m_pMainWnd = dlg.get();
    }
    ~PresetWindow()
    {
        app.m_pMainWnd = nullptr;
        processor.Stop();
    }

    void WithProcessor(const std::function<void(emu::Processor&)>& f) { processor.WithProcessor(f); }

    // Log lines of the commands the processor received with this payload
    // (whole, or its first 14 bytes when longer: the log shows 16 of a frame).
    int Received(const std::vector<uint8_t>& payload)
    {
        return processor.CountLog([&](const std::string& line) { return Shows(line, payload); });
    }
    // Index in the log of the first command received with this payload, or -1.
    int FirstReceived(const std::vector<uint8_t>& payload)
    {
        return processor.FindLog([&](const std::string& line) { return Shows(line, payload); });
    }
    bool Shows(const std::string& line, const std::vector<uint8_t>& payload) const
    {
        const std::vector<uint8_t> shown(payload.begin(), payload.begin() + std::min<size_t>(payload.size(), 14));
        char head[16];
        std::snprintf(head, sizeof head, " %02X %02X", link == LinkKind::Tcp ? 0x5A : 0x00,
                      static_cast<unsigned>(payload.size()));
        const std::string wanted = head + Hex(shown);
        const size_t at = line.find(']');
        return line.rfind("rx ", 0) == 0 && at != std::string::npos && line.compare(at + 1, wanted.size(), wanted) == 0;
    }

    LinkKind link;
    kestra::test::ProcessorOnLink processor;
    std::unique_ptr<CKestraDlg> dlg;
    CWinApp app;
    HWND hwnd = nullptr;
};

// The one dialog open over the main window.
HWND OpenDialog(HWND main)
{
    const std::vector<HWND> dialogs = kestra::test::OtherVisibleDialogs(main);
    return dialogs.size() == 1 ? dialogs[0] : nullptr;
}

void PostCommand(HWND dialog, int id, UINT code = BN_CLICKED)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void ChooseSlot(HWND dialog, int slot)
{
    ::SendDlgItemMessageW(dialog, IDC_PRESET_SLOT_LIST, CB_SETCURSEL, static_cast<WPARAM>(slot), 0);
    PostCommand(dialog, IDC_PRESET_SLOT_LIST, CBN_SELCHANGE);
}

std::string Utf8(const CString& text) { return kestra::test::Narrow(text.GetString()); }

// Waits, on the window thread, for a condition that other threads make true.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

// A load of slot 2 whose chunks are lost holds the writer while the user
// saves to slot 3: the name goes out at once, the store only when the writer
// runs again, for slot 3 although the processor reports slot 2 meanwhile;
// the load ends in "Import failed" and a read-back of the current settings.
// The store's confirmation is shown while replies keep flowing. Then presets
// 2 and 5 are deleted and CH4 is renamed by a double click on its button.
TEST_CASE("device presets and channel names through the window, over TCP and over USB")
{
    for (LinkKind kind : {LinkKind::Tcp, LinkKind::Hid}) {
        CAPTURE(kind == LinkKind::Tcp ? "tcp" : "usb");
        // The load of slot 2 and its three repeats each lose chunk 7; the
        // read-back of the connection before them and the one after are whole.
        const emu::FaultRule lostChunk{emu::FaultKind::Drop, 0x04, 1, 4, 7};
        PresetWindow w(kind, {lostChunk});
        w.WithProcessor([](emu::Processor& p) {
            p.Presets()[2].name = NameOf("Club");
            p.Presets()[2].stored = true;
        });
        const std::string saveSuccess = kestra::test::StringIn(IDS_SAVE_SUCCESS, 1033);
        const std::string importFailed = kestra::test::StringIn(IDS_IMPORT_FAILED, 1033);
        std::mutex boxMutex;
        std::vector<std::string> boxes;
        bool repliesFlowed = false;
        kestra::fw::ScopedPrompts prompts{kestra::fw::Prompts{
            [&](const kestra::fw::MessageBoxRequest& r) {
                const std::string text = Utf8(r.text);
                if (text == saveSuccess) {
                    // While the box is up the processor moves to slot 6, and
                    // its answer to an information query must reach the link.
                    // (The window's own queries wait for this thread.)
                    w.WithProcessor([](emu::Processor& p) { p.presetSlot = 6; });
                    w.dlg->Link().SendInfoQuery();
                    repliesFlowed = WaitFor([&] { return w.dlg->Link().presetSlot.load() == 6; }, 5000);
                }
                std::lock_guard lock(boxMutex);
                boxes.push_back(text);
                return IDOK;
            },
            {}}};
        const auto shown = [&](const std::string& text) {
            std::lock_guard lock(boxMutex);
            return std::count(boxes.begin(), boxes.end(), text);
        };

        HWND& hwnd = w.hwnd;
        HWND dialog = nullptr;
        struct Seen {
            int loadSlotShown = -1, saveSlotShown = -1;
            std::string loadNameShown, afterNothingChosen, deleteStatus, renameTitle, renameCurrent, buttonAfterRename,
                buttonAfterEmpty;
            bool storeHeldBack = false;
        } seen;
        const auto dialogOpen = [&] { dialog = OpenDialog(hwnd); return dialog != nullptr; };
        const auto dialogGone = [&] { return !::IsWindow(dialog); };
        std::vector<Step> steps = {
            [&] { hwnd = w.dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
            [&] { return w.dlg->Link().presetNamesReceived.load() == 1 && kestra::g_model.eqUser3Valid == 1 &&
                         kestra::test::OtherVisibleDialogs(hwnd).empty(); },
            // Load slot 2.
            PostCall([&] { w.dlg->OnLoadPresetFromDevice(); }),
            dialogOpen,
            [&] {
                seen.loadSlotShown = static_cast<int>(::SendDlgItemMessageW(dialog, IDC_PRESET_SLOT_LIST, CB_GETCURSEL, 0, 0));
                ChooseSlot(dialog, 2);
                return true;
            },
            [&] { return ItemText(dialog, IDC_PRESET_NAME_EDIT) == "Club"; },
            [&] { seen.loadNameShown = ItemText(dialog, IDC_PRESET_NAME_EDIT); PostCommand(dialog, IDOK); return true; },
            dialogGone,
            [&] { return w.Received({0x0F, 0x63, 0x02}) == 1; },
            // Save "AB" to slot 3 while the load holds the writer.
            PostCall([&] { w.dlg->OnSavePresetToDevice(); }),
            dialogOpen,
            [&] {
                seen.saveSlotShown = static_cast<int>(::SendDlgItemMessageW(dialog, IDC_PRESET_SLOT_LIST, CB_GETCURSEL, 0, 0));
                ChooseSlot(dialog, 3);
                return true;
            },
            [&] { return ItemText(dialog, IDC_PRESET_NAME_EDIT).empty(); },
            [&] { ::SetDlgItemTextW(dialog, IDC_PRESET_NAME_EDIT, L"AB"); PostCommand(dialog, IDOK); return true; },
            dialogGone,
            [&] { return w.Received(Named(0x12, 3, "AB")) == 1; },
            [&] { return w.dlg->Link().presetSlot.load() == 2; },
            [&] { seen.storeHeldBack = w.Received({0x0D, 0x03}) == 0; return true; },
            // Import failed, the read-back, and the writer with the store for slot 3.
            [&] { return shown(importFailed) == 1; },
            [&] { return w.Received({0x0F, 0x63, 0xFF}) == 2; },
            [&] { return w.Received({0x0D, 0x03}) == 1; },
            [&] { return shown(saveSuccess) == 1; },
            // Delete: first with nothing chosen, then presets 2 and 5.
            PostCall([&] { w.dlg->OnDeletePresetsOnDevice(); }),
            dialogOpen,
            [&] { PostCommand(dialog, IDOK); return true; },
            [&] { return ItemText(dialog, IDC_DELETE_STATUS) != " "; },
            [&] {
                seen.afterNothingChosen = ItemText(dialog, IDC_DELETE_STATUS);
                PostCommand(dialog, IDC_DELETE_PRESET2);
                PostCommand(dialog, IDC_DELETE_PRESET5);
                PostCommand(dialog, IDOK);
                return true;
            },
            [&] { return w.Received({0x1B, 0x12, 0x00}) == 1; },
            [&] { return ItemText(dialog, IDC_DELETE_STATUS) != " "; },
            [&] { seen.deleteStatus = ItemText(dialog, IDC_DELETE_STATUS); PostCommand(dialog, IDCANCEL); return true; },
            dialogGone,
            // Rename CH4 by a double click on its button, then empty its name.
            [&] { PostCommand(hwnd, res::CHANNEL_BUTTON_IDS[3], BN_DOUBLECLICKED); return true; },
            dialogOpen,
            [&] {
                seen.renameTitle = kestra::test::WindowTextUtf8(dialog);
                seen.renameCurrent = ItemText(dialog, IDC_CURRENT_CHANNEL_NAME);
                ::SetDlgItemTextW(dialog, IDC_NEW_CHANNEL_NAME, L"Sub");
                PostCommand(dialog, IDOK);
                return true;
            },
            dialogGone,
            [&] { return w.Received(Named(0x19, 3, "Sub")) == 1; },
            [&] { seen.buttonAfterRename = ItemText(hwnd, res::CHANNEL_BUTTON_IDS[3]); return true; },
            [&] { PostCommand(hwnd, res::CHANNEL_BUTTON_IDS[3], BN_DOUBLECLICKED); return true; },
            dialogOpen,
            [&] { PostCommand(dialog, IDOK); return true; },
            dialogGone,
            [&] { return w.Received(Named(0x19, 3, "")) == 1; },
            [&] {
                seen.buttonAfterEmpty = ItemText(hwnd, res::CHANNEL_BUTTON_IDS[3]);
                ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
                return true;
            },
        };
        UiScript script(&hwnd, steps, 60000);
        w.dlg->DoModal();

        REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
        CHECK(seen.loadSlotShown == 0);
        CHECK(seen.loadNameShown == "Club");
        CHECK(seen.saveSlotShown == 2);
        CHECK(seen.storeHeldBack);
        // The store came after the read-back that followed "Import failed",
        // and the name before both.
        CHECK(w.FirstReceived(Named(0x12, 3, "AB")) < w.FirstReceived({0x0D, 0x03}));
        CHECK(w.Received({0x0F, 0x63, 0x02}) == 4);
        CHECK(repliesFlowed);
        CHECK(seen.afterNothingChosen == kestra::test::StringIn(IDS_DELETE_NOTHING_CHOSEN, 1033));
        CHECK(seen.deleteStatus == kestra::test::StringIn(IDS_DELETE_SUCCESS, 1033));
        CHECK(shown(kestra::test::StringIn(IDS_DELETE_CONFIRM, 1033)) == 1);
        CHECK(seen.renameTitle == "CH4");
        CHECK(seen.renameCurrent == "CH4");
        CHECK(seen.buttonAfterRename == "Sub");
        CHECK(seen.buttonAfterEmpty == "CH4");
        w.WithProcessor([](emu::Processor& p) {
            CHECK(p.Presets()[3].stored);
            CHECK(p.Presets()[3].name == NameOf("AB"));
            CHECK(!p.Presets()[2].stored);
            CHECK(p.ChannelNames()[3] == emu::Name{});
        });
    }
}

// On a Chinese system (code page 936) names travel as GBK bytes: a channel
// renamed in Chinese shows on its button, and ten Chinese characters fill a
// preset's 20 bytes whole and come back in the preset caption.
TEST_CASE("code page 936: a Chinese channel name on its button and a ten-character preset name in GBK")
{
    REQUIRE(::GetACP() == 936);
    PresetWindow w(LinkKind::Tcp, {}, 2052);
    const std::wstring channel = L"低音左", preset = L"低音左前右高中后环绕";
    const auto gbk = [](const std::wstring& text) {
        std::string out(64, '\0');
        out.resize(static_cast<size_t>(::WideCharToMultiByte(936, 0, text.c_str(), static_cast<int>(text.size()),
                                                             out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
        return out;
    };
    REQUIRE(gbk(preset).size() == 20);
    kestra::fw::ScopedPrompts prompts{kestra::fw::Prompts{[](const kestra::fw::MessageBoxRequest&) { return IDOK; }, {}}};
    HWND& hwnd = w.hwnd;
    HWND dialog = nullptr;
    std::string button, caption;
    const auto dialogOpen = [&] { dialog = OpenDialog(hwnd); return dialog != nullptr; };
    const auto dialogGone = [&] { return !::IsWindow(dialog); };
    UiScript script(&hwnd, {
        [&] { hwnd = w.dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] { return w.dlg->Link().presetNamesReceived.load() == 1 && kestra::test::OtherVisibleDialogs(hwnd).empty(); },
        [&] { PostCommand(hwnd, res::CHANNEL_BUTTON_IDS[1], BN_DOUBLECLICKED); return true; },
        dialogOpen,
        [&] { ::SetDlgItemTextW(dialog, IDC_NEW_CHANNEL_NAME, channel.c_str()); PostCommand(dialog, IDOK); return true; },
        dialogGone,
        [&] { return w.Received(Named(0x19, 1, gbk(channel))) == 1; },
        [&] { button = ItemText(hwnd, res::CHANNEL_BUTTON_IDS[1]); return true; },
        PostCall([&] { w.dlg->OnSavePresetToDevice(); }),
        dialogOpen,
        // The choice of a slot shows its name (none) over the box first.
        [&] { ::SetDlgItemTextW(dialog, IDC_PRESET_NAME_EDIT, L"x"); ChooseSlot(dialog, 4); return true; },
        [&] { return ItemText(dialog, IDC_PRESET_NAME_EDIT).empty(); },
        [&] { ::SetDlgItemTextW(dialog, IDC_PRESET_NAME_EDIT, preset.c_str()); PostCommand(dialog, IDOK); return true; },
        dialogGone,
        [&] { return w.Received({0x0D, 0x04}) == 1; },
        [&] {
            caption = ItemText(hwnd, IDC_PRESET_LABEL);
            return caption != kestra::test::StringIn(IDS_PRESET_DEFAULT, 2052);
        },
        [&] {
            kestra::test::CaptureClient(hwnd).SavePng("code_page_936_presets.png");
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        },
    }, 30000);
    w.dlg->DoModal();

    REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
    MESSAGE("screenshot code_page_936_presets.png");
    CHECK(button == "低音左");
    CHECK(caption == kestra::test::StringIn(IDS_PRESET_PREFIX, 2052) + "低音左前右高中后环绕");
    w.WithProcessor([&](emu::Processor& p) {
        CHECK(p.ChannelNames()[1] == NameOf(gbk(channel)));
        CHECK(p.Presets()[4].name == NameOf(gbk(preset)));
        CHECK(p.Presets()[3].name == emu::Name{});
        CHECK(p.Presets()[5].name == emu::Name{});
    });
}

namespace {

// The backup file of this memory as the format writes it, built here line by line.
std::vector<uint8_t> BackupFileOf(const std::vector<uint8_t>& memory)
{
    std::string text = "2\r\n" + std::to_string(32 * (memory.size() / 32) + 2) + "\r\n";
    for (uint8_t b : memory) text += std::to_string(b) + "\r\n";
    std::vector<uint8_t> out;
    for (char c : text) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
    out.insert(out.end(), {0, 0});
    return out;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Line n of a UTF-16 text file replaced.
std::vector<uint8_t> WithLine(const std::vector<uint8_t>& file, int n, const std::string& line)
{
    std::string text;
    for (size_t i = 0; i + 1 < file.size(); i += 2) text += static_cast<char>(file[i]);
    size_t start = 0;
    for (int k = 0; k < n; ++k) start = text.find("\r\n", start) + 2;
    text.replace(start, text.find("\r\n", start) - start, line);
    std::vector<uint8_t> out;
    for (char c : text) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
    return out;  // the text's own NUL came along
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

}  // namespace

// The Preset Manager through the window: a backup of the processor's whole
// preset memory is written byte for byte as the processor holds it, and
// restored from that file block by block after a file with a value out of
// range was refused without a single block sent; a preset also
// goes to a text file and comes back with a value replaced, and a text file
// with a format error changes nothing.
TEST_CASE("Preset Manager: backup and restore of the whole preset memory, and preset text files")
{
    struct Run {
        LinkKind kind;
        int firmwareDate;
        int blocks;
        bool textFiles;
    };
    // The emulator on TCP answers at its paced rate, so the long transfers
    // run over USB.
    for (const Run run : {Run{LinkKind::Tcp, 191013, 522, true}, Run{LinkKind::Hid, 201006, 678, false},
                          Run{LinkKind::Hid, 201007, 706, false}}) {
        CAPTURE(run.firmwareDate);
        PresetWindow w(run.kind, {});
        std::vector<uint8_t> memory;
        w.WithProcessor([&](emu::Processor& p) {
            p.SetDevice(*emu::FindDeviceKind("16ch"), run.firmwareDate);
            p.FillPattern(0);
            memory = p.PresetMemory();
        });
        REQUIRE(memory.size() == 32u * run.blocks);
        const auto dir = std::filesystem::temp_directory_path() /
                         ("kestra_manager_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(run.blocks));
        std::filesystem::create_directories(dir);
        const auto backup = dir / "All Sound.ini", bad = dir / "bad.ini", text = dir / "CarModel_Data.txt",
                   edited = dir / "edited.txt", broken = dir / "broken.txt";
        std::vector<uint8_t> badFile = BackupFileOf(memory);
        badFile = WithLine(badFile, 2 + 32 * 3 + 7, "256");
        WriteBytes(bad, badFile);

        const std::string mismatch = kestra::test::StringIn(IDS_FILE_MISMATCH, 1033);
        const std::string replaced = kestra::test::StringIn(IDS_FILE_VALUES_REPLACED, 1033);
        const std::string saved = kestra::test::StringIn(IDS_SAVE_SUCCESS, 1033);
        std::mutex boxMutex;
        std::vector<std::string> boxes;
        std::vector<kestra::fw::FileDialogRequest> asked;
        std::filesystem::path answer;
        kestra::fw::ScopedPrompts prompts{kestra::fw::Prompts{
            [&](const kestra::fw::MessageBoxRequest& r) {
                std::lock_guard lock(boxMutex);
                boxes.push_back(Utf8(r.text));
                return IDOK;
            },
            [&](const kestra::fw::FileDialogRequest& r, CString& path) {
                asked.push_back(r);
                path = answer.wstring().c_str();
                return true;
            }}};
        const auto shown = [&](const std::string& t) {
            std::lock_guard lock(boxMutex);
            return static_cast<int>(std::count(boxes.begin(), boxes.end(), t));
        };
        const auto block = [&](int b) {
            std::vector<uint8_t> p{0x1C, static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8)};
            p.insert(p.end(), memory.begin() + 32 * b, memory.begin() + 32 * b + 32);
            return p;
        };
        const auto restored = [&] {
            int stored = 0;
            w.WithProcessor([&](emu::Processor& p) { stored = p.restoreBlocksStored; });
            return stored;
        };

        HWND& hwnd = w.hwnd;
        HWND dialog = nullptr;
        struct Seen {
            bool barDuringBackup = false, backupIdle = false, restoreIdle = false;
            int storedAfterBad = -1;
            std::vector<uint8_t> backupBytes, textBytes, expectedText;
            std::string masterText;
            int masterAfterBroken = -1, levelAfterReplace = -1;
        } seen;
        const auto openManager = [&](std::vector<Step>& s) {
            s.push_back([&] { PostCommand(hwnd, IDC_PRESET_MANAGER); return true; });
            s.push_back([&] { dialog = OpenDialog(hwnd); return dialog != nullptr; });
        };
        std::vector<Step> steps = {
            [&] { hwnd = w.dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
            [&] { return w.dlg->Link().presetNamesReceived.load() == 1 && kestra::test::OtherVisibleDialogs(hwnd).empty(); },
        };
        openManager(steps);
        const std::vector<Step> transfers = {
            // Backup.
            [&] { answer = backup; PostCommand(dialog, IDC_FILE_BACKUP_ALL); return true; },
            [&] {
                seen.barDuringBackup |= ::IsWindowVisible(::GetDlgItem(dialog, IDC_FILE_PROGRESS)) != FALSE;
                return std::filesystem::exists(backup) && Enabled(dialog, IDC_FILE_RESTORE_ALL);
            },
            [&] {
                seen.backupBytes = FileBytes(backup);
                seen.backupIdle = !::IsWindowVisible(::GetDlgItem(dialog, IDC_FILE_PROGRESS)) &&
                                  Enabled(dialog, IDC_FILE_LOAD_FROM_PC);
                w.WithProcessor([](emu::Processor& p) {
                    std::fill(p.PresetMemory().begin(), p.PresetMemory().end(), uint8_t{0});
                    p.restoreBlocksStored = 0;
                });
                // A file with 256 in block 3: refused whole.
                answer = bad;
                PostCommand(dialog, IDC_FILE_RESTORE_ALL);
                return true;
            },
            [&] { return shown(mismatch) == 1; },
            kestra::test::Pause(300),
            [&] {
                seen.storedAfterBad = restored();
                answer = backup;
                PostCommand(dialog, IDC_FILE_RESTORE_ALL);
                return true;
            },
            [&] { return restored() == run.blocks && Enabled(dialog, IDC_FILE_BACKUP_ALL); },
            [&] {
                seen.restoreIdle = !::IsWindowVisible(::GetDlgItem(dialog, IDC_FILE_PROGRESS));
                if (!run.textFiles) {
                    PostCommand(dialog, IDCANCEL);
                    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
                }
                return true;
            },
        };
        steps.insert(steps.end(), transfers.begin(), transfers.end());
        if (run.textFiles) {
            std::vector<Step> files = {
                // Save to a text file: the Preset Manager closes first.
                [&] { answer = text; PostCommand(dialog, IDC_FILE_SAVE_TO_PC); return true; },
                [&] { return shown(saved) == 1; },
                [&] {
                    seen.textBytes = FileBytes(text);
                    std::lock_guard lock(w.dlg->Link().ModelMutex());
                    seen.expectedText = kestra::PresetTextFileBytes(kestra::g_model);
                    // Master -12 dB, and CH2 at a level past OFF.
                    WriteBytes(edited, WithLine(WithLine(seen.textBytes, 13, "12"), 8, "1113"));
                    WriteBytes(broken, WithLine(WithLine(seen.textBytes, 13, "30"), 0, "3"));
                    answer = edited;
                    return true;
                },
            };
            openManager(files);
            const std::vector<Step> load = {
                [&] { PostCommand(dialog, IDC_FILE_LOAD_FROM_PC); return true; },
                [&] { return shown(replaced) == 1; },
                [&] {
                    seen.masterText = ItemText(hwnd, IDC_MASTER_EDIT);
                    seen.levelAfterReplace = kestra::g_model.channelGain[1];
                    answer = broken;
                    return true;
                },
            };
            files.insert(files.end(), load.begin(), load.end());
            openManager(files);
            const std::vector<Step> loadBroken = {
                [&] { PostCommand(dialog, IDC_FILE_LOAD_FROM_PC); return true; },
                [&] { return shown(mismatch) == 2; },
                [&] {
                    seen.masterAfterBroken = kestra::g_model.masterVolume;
                    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
                    return true;
                },
            };
            files.insert(files.end(), loadBroken.begin(), loadBroken.end());
            steps.insert(steps.end(), files.begin(), files.end());
        }
        UiScript script(&hwnd, steps, 120000);
        w.dlg->DoModal();

        REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
        CHECK(w.Received({0x18, 0x00}) == 1);
        CHECK(seen.barDuringBackup);
        CHECK(seen.backupIdle);
        CHECK(seen.backupBytes == BackupFileOf(memory));
        CHECK(seen.storedAfterBad == 0);
        CHECK(seen.restoreIdle);
        for (int b : {0, 1, run.blocks - 1}) CHECK(w.Received(block(b)) == 1);
        w.WithProcessor([&](emu::Processor& p) { CHECK(p.PresetMemory() == memory); });
        REQUIRE(asked.size() >= 3);
        CHECK(Utf8(asked[0].fileName) == "All Sound");
        CHECK(Utf8(asked[0].title) == "Save");
        CHECK(Utf8(asked[0].filter) == "File(*.ini)|*.ini|All(*.*)|*.*||");
        CHECK(asked[1].open);
        CHECK(Utf8(asked[1].filter) == "(*.ini)|*.ini|(*.*)|*.*||");
        if (run.textFiles) {
            REQUIRE(asked.size() == 6);
            CHECK(Utf8(asked[3].fileName) == "CarModel_Data");
            CHECK(Utf8(asked[3].filter) == "Text(*.txt)|*.txt|All(*.*)|*.*||");
            CHECK(seen.textBytes == seen.expectedText);
            CHECK(seen.textBytes.size() > 2 * 1991 * 3);
            CHECK(seen.masterText == "-12dB");
            CHECK(seen.levelAfterReplace == 0);
            CHECK(seen.masterAfterBroken == 12);
        }
        std::filesystem::remove_all(dir);
    }
}
