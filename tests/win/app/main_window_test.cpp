// The main window from start-up to shut-down: the defaults it shows before
// any link runs, its timers, the keys that must not close it, the read-back
// of a processor behind the progress dialog, the give-up when the processor
// stops answering, and the orderly end of every worker thread.
#include <doctest/doctest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app_fixture.h"
#include "framework/prompts.h"
#include "link/hid_fake.h"
#include "loopback_emulator.h"
#include "model/blocks.h"
#include "model/delay_format.h"
#include "model/values.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"

using kestra::CKestraDlg;
using kestra::KestraDlgOptions;
using kestra::Model;
using kestra::test::DeadPort;
using kestra::test::ItemText;
using kestra::test::LoopbackEmulator;
using kestra::test::OptionsFor;
using kestra::test::Pause;
using kestra::test::UiScript;
namespace res = kestra::res;

namespace {

// Records the timers that reach one window, whatever loop dispatches them.
class TimerWatch {
public:
    // Takes a pointer to the handle because the window does not exist yet. The hook reads whatever
    // the pointer holds when each message arrives.
    explicit TimerWatch(HWND* window) : m_window(window)
    {
        // The hook procedure is static and finds the watcher through this one static pointer; a
        // second TimerWatch would replace it.
        s_self = this;
        // WH_GETMESSAGE on this thread sees each message a message loop takes from the queue,
        // including the modal loop inside DoModal.
        m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, &Hook, nullptr, ::GetCurrentThreadId());
    }
    ~TimerWatch()
    {
        ::UnhookWindowsHookEx(m_hook);
        s_self = nullptr;
    }
    // Returns a copy, so the result outlives the watch.
    std::set<UINT_PTR> Seen() const { return m_seen; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        // Only HC_ACTION carries a message to inspect. WM_TIMER's wParam is the timer ID, so the
        // set holds each ID that arrived at least once.
        if (code == HC_ACTION && s_self && msg->message == WM_TIMER && s_self->m_window && msg->hwnd == *s_self->m_window)
            s_self->m_seen.insert(msg->wParam);
        // Passing the message on leaves other hooks and normal dispatch as they were.
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline TimerWatch* s_self = nullptr;
    HWND* m_window;
    HHOOK m_hook = nullptr;
    std::set<UINT_PTR> m_seen;
};

// Every message box is answered with OK and remembered once answered.
// whileUp, if set, runs while the box is up (on the thread that opened it).
struct BoxLog {
    // The callback runs on whichever thread opens a box, while the script reads from another, so
    // boxes is guarded.
    std::mutex mutex;
    std::vector<kestra::fw::MessageBoxRequest> boxes;
    std::function<void()> whileUp;
    kestra::fw::ScopedPrompts prompts{kestra::fw::Prompts{
        [this](const kestra::fw::MessageBoxRequest& r) {
            // whileUp runs before the box is recorded, so a test polling Texts sees the box only
            // after whileUp has returned.
            if (whileUp) whileUp();
            std::lock_guard lock(mutex);
            boxes.push_back(r);
            return IDOK;
        },
        {}}};
    // Copies under the lock so the script can poll while boxes are still being added.
    std::vector<std::string> Texts()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& b : boxes)
            out.push_back(kestra::test::Narrow(b.text.GetString()));
        return out;
    }
};

// The model a window must hold after reading these blocks back.
Model Decoded(const Model& identity, std::span<const uint8_t> eqUser, std::span<const uint8_t> eqUser2,
              std::span<const uint8_t> eqUser3)
{
    auto m = std::make_unique<Model>();
    m->deviceType = identity.deviceType;
    m->deviceVariant = identity.deviceVariant;
    m->firmwareDate = identity.firmwareDate;
    // The first two raw blocks go into both the live and the Sent arrays; the third has no Sent
    // copy here.
    std::copy(eqUser.begin(), eqUser.end(), m->eqUser);
    std::copy(eqUser.begin(), eqUser.end(), m->eqUserSent);
    std::copy(eqUser2.begin(), eqUser2.end(), m->eqUser2);
    std::copy(eqUser2.begin(), eqUser2.end(), m->eqUser2Sent);
    std::copy(eqUser3.begin(), eqUser3.end(), m->eqUser3);
    // Decoding turns the raw arrays into the fields the read-back test compares, such as
    // channelGain, eqFreq and routing.
    kestra::DecodeEqUser(*m);
    kestra::DecodeEqUser2(*m);
    kestra::DecodeEqUser3(*m);
    return *m;
}

}  // namespace

TEST_CASE("start-up shows the defaults before any link runs, starts timers 2, 7 and 11, and only WM_CLOSE ends it")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    // What the reset must keep.
    kestra::g_model.routing[3] = 0x55;
    kestra::g_model.linkGroups[0] = 0x0003;
    kestra::g_model.inputSource = 3;
    kestra::g_model.eqGain[2][4] = 7;

    // No emulator runs in this test, so everything observed comes from start-up alone.
    kestra::FakeHidTransport hid;
    std::unique_ptr<CKestraDlg> dlg;
    HWND hwnd = nullptr;
    struct AtLinkStart {
        bool seen = false, linksAlreadyRunning = true;
        std::string level3, master, mute5, masterMute, phase9, q7, freq31, hpf, lpf, delay12;
        int eqGain24 = -1, hpfSlope = -1, currentChannel = -1, routing3 = 0, linkGroup0 = 0, inputSource = 0;
    } at;
    // The options come from a lambda invoked at once, so beforeLinksStart can capture dlg. dlg is
    // assigned before the hook is called.
    dlg = std::make_unique<CKestraDlg>(nullptr, [&] {
        KestraDlgOptions o = OptionsFor(DeadPort(), hid);
        o.beforeLinksStart = [&] {
            HWND w = dlg->GetSafeHwnd();
            at.seen = true;
            // A HID connection or running links at this point would mean the hook ran after the
            // links started.
            at.linksAlreadyRunning = dlg->Link().hidConnected.load() != 0 || dlg->LinksRunning();
            at.level3 = ItemText(w, res::GAIN_EDIT_IDS[2]);
            at.master = ItemText(w, IDC_MASTER_EDIT);
            at.mute5 = ItemText(w, res::MUTE_BUTTON_IDS[4]);
            at.masterMute = ItemText(w, IDC_MASTER_MUTE);
            at.phase9 = ItemText(w, res::PHASE_BUTTON_IDS[8]);
            at.q7 = ItemText(w, res::BAND_Q_EDIT_IDS[6]);
            at.freq31 = ItemText(w, res::BAND_FREQ_EDIT_IDS[30]);
            at.hpf = ItemText(w, IDC_HPF_FREQ);
            at.lpf = ItemText(w, IDC_LPF_FREQ);
            at.delay12 = ItemText(w, res::DELAY_EDIT_IDS[11]);
            // Read from g_model directly: eqGain 150 and SLOPE_OFF are the defaults checked below,
            // while routing, link group and input source should keep the values set above.
            at.eqGain24 = kestra::g_model.eqGain[2][4];
            at.hpfSlope = kestra::g_model.hpfSlope[9];
            at.currentChannel = kestra::g_model.currentChannel;
            at.routing3 = kestra::g_model.routing[3];
            at.linkGroup0 = kestra::g_model.linkGroups[0];
            at.inputSource = kestra::g_model.inputSource;
        };
        return o;
    }());

    // Installed before DoModal on this thread. hwnd stays null until the first script step fills
    // it, and only then does the hook record timers.
    TimerWatch timers(&hwnd);
    bool openAfterKeys = false;
    std::string version;
    // Steps that return false wait for a condition, the first one for the dialog to be visible.
    // 10000 is the time limit in milliseconds that TimedOut reports on.
    UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        Pause(400),
        [&] {
            version = ItemText(hwnd, IDC_VERSION_TEXT);
            // Enter and Esc where a user would press them, and the commands they become.
            for (HWND target : {::GetFocus(), hwnd, ::GetDlgItem(hwnd, res::GAIN_EDIT_IDS[0])}) {
                // Key-up lParam 0xC0000001 sets the previous-state and transition bits with a
                // repeat count of 1, as a real release does.
                for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
                    ::PostMessageW(target, WM_KEYDOWN, key, 1);
                    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
                }
            }
            ::PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
            ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
        Pause(300),
        [&] {
            // Still visible 300 ms later means none of the keys, nor the IDOK and IDCANCEL
            // commands, closed it.
            openAfterKeys = ::IsWindow(hwnd) && ::IsWindowVisible(hwnd);
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        },
    }, 10000);
    const INT_PTR result = dlg->DoModal();

    CHECK_FALSE(script.TimedOut());
    REQUIRE(at.seen);
    CHECK_FALSE(at.linksAlreadyRunning);
    CHECK(at.level3 == "0.0dB");
    CHECK(at.master == "0dB");
    CHECK(at.mute5 == "非静音");
    CHECK(at.masterMute == "非静音");
    CHECK(at.phase9 == kestra::test::StringIn(IDS_PHASE_NORMAL, 1033));
    CHECK(at.q7 == "4.32");
    CHECK(at.freq31 == "20000");
    CHECK(at.hpf == "20");
    CHECK(at.lpf == "20000");
    CHECK(at.delay12 == "0.000");
    CHECK(at.eqGain24 == 150);
    CHECK(at.hpfSlope == kestra::SLOPE_OFF);
    CHECK(at.currentChannel == 0);
    CHECK(at.routing3 == 0x55);
    CHECK(at.linkGroup0 == 0x0003);
    CHECK(at.inputSource == 3);

    const std::set<UINT_PTR> seen = timers.Seen();
    CHECK(seen.count(2) == 1);
    CHECK(seen.count(7) == 1);
    CHECK(seen.count(11) == 1);
    CHECK(seen.count(10) == 0);  // the writer waits for a read-back
    CHECK(version == "20_02_220905");
    CHECK(openAfterKeys);
    // The close ends the modal loop with IDCANCEL.
    CHECK(result == IDCANCEL);
    CHECK_FALSE(dlg->LinksRunning());
}

TEST_CASE("a connected processor is read back behind the progress dialog and the model holds its blocks")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    BoxLog boxes;
    // No faults, replies 3 ms apart.
    LoopbackEmulator emulator({}, 3);
    // A fixed argument gives a repeatable, non-default set of processor settings; nonZero below
    // checks that it is not the default.
    emulator.WithProcessor([](kestra::emu::Processor& p) { p.FillPattern(20260101); });
    // Counted before the dialog starts its link threads, and compared after the dialog is
    // destroyed.
    const int threadsBefore = kestra::test::ThreadCount();

    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, OptionsFor(emulator.Port(), hid));
    HWND hwnd = nullptr;
    bool sawProgress = false;
    std::vector<std::string> levels, delays;
    std::string freq1, q31;
    UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            // Any other visible dialog seen while waiting is taken as the progress dialog.
            sawProgress = sawProgress || !kestra::test::OtherVisibleDialogs(hwnd).empty();
            // Waits until the third block is marked valid and no other dialog remains, that is,
            // the read-back has finished and its dialog has closed.
            return kestra::g_model.eqUser3Valid == 1 && kestra::test::OtherVisibleDialogs(hwnd).empty();
        },
        [&] {
            // Control texts are captured while the window is open and compared with the model
            // after DoModal returns.
            for (int c = 0; c < kestra::CHANNEL_COUNT; ++c) {
                levels.push_back(ItemText(hwnd, res::GAIN_EDIT_IDS[static_cast<size_t>(c)]));
                delays.push_back(ItemText(hwnd, res::DELAY_EDIT_IDS[static_cast<size_t>(c)]));
            }
            freq1 = ItemText(hwnd, res::BAND_FREQ_EDIT_IDS[0]);
            q31 = ItemText(hwnd, res::BAND_Q_EDIT_IDS[30]);
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        },
    }, 20000);
    dlg->DoModal();
    const bool linksRunning = dlg->LinksRunning();
    const int laidOut = dlg->LaidOutDeviceType();
    // Reset before counting, so threads owned by the dialog can be gone by the second count.
    dlg.reset();
    const int threadsAfter = kestra::test::ThreadCount();

    CHECK_FALSE(script.TimedOut());
    CHECK(sawProgress);
    CHECK(laidOut == kestra::DEVICE_16CH);  // the identification laid the window out again
    CHECK(boxes.Texts().empty());
    CHECK_FALSE(linksRunning);

    std::unique_ptr<Model> expected;
    // Expected values come from the processor's blocks, read under the emulator's lock. The
    // identity fields are copied from g_model because Decoded does not decode them.
    emulator.WithProcessor([&](kestra::emu::Processor& p) {
        expected = std::make_unique<Model>(Decoded(kestra::g_model, p.EqUser(), p.EqUser2(), p.EqUser3()));
    });
    // The server thread ends here; the comparisons below use only g_model and expected.
    emulator.Stop();
    const Model& m = kestra::g_model;
    CHECK(m.deviceType == kestra::DEVICE_16CH);
    for (int c = 0; c < kestra::CHANNEL_COUNT; ++c) {
        CAPTURE(c);
        CHECK(m.channelGain[c] == expected->channelGain[c]);
        CHECK(m.delay[c].GetValue() == expected->delay[c].GetValue());
        CHECK(m.hpfFreq[c] == expected->hpfFreq[c]);
        CHECK(m.lpfSlope[c] == expected->lpfSlope[c]);
        CHECK(m.routing[c] == expected->routing[c]);
        CHECK(m.linkGroups[c] == expected->linkGroups[c]);
        CHECK(m.delayGroups[c] == expected->delayGroups[c]);
        for (int b = 0; b < kestra::BAND_COUNT; ++b) {
            CHECK(m.eqFreq[c][b] == expected->eqFreq[c][b]);
            CHECK(m.eqGain[c][b] == expected->eqGain[c][b]);
            CHECK(m.eqQ[c][b] == expected->eqQ[c][b]);
        }
        for (int s = 0; s < kestra::INPUT_COUNT; ++s)
            CHECK(m.mixLevel[c][s] == expected->mixLevel[c][s]);
    }
    CHECK(m.phaseMask == expected->phaseMask);
    CHECK(m.muteMask == expected->muteMask);
    CHECK(m.masterVolume == expected->masterVolume);
    CHECK(m.subSetupMask == expected->subSetupMask);

    // The controls show what was read back.
    REQUIRE(levels.size() == kestra::CHANNEL_COUNT);
    std::string text;
    int nonZero = 0;
    for (int c = 0; c < kestra::CHANNEL_COUNT; ++c) {
        CAPTURE(c);
        // Each captured text must equal the model value formatted with FormatChannelGain and
        // FormatDelay.
        kestra::FormatChannelGain(text, m, c);
        CHECK(levels[static_cast<size_t>(c)] == text);
        kestra::FormatDelay(m.delay[c].GetValue(), text, m.delayUnit);
        CHECK(delays[static_cast<size_t>(c)] == text);
        nonZero += m.channelGain[c] != 0;
    }
    CHECK(nonZero > 0);  // the pattern is no default
    // The EQ controls show the current channel. Band 1's frequency appears as a plain integer and
    // band 31's Q with two decimals.
    CHECK(freq1 == std::to_string(m.eqFreq[m.currentChannel][0]));
    char q[16];
    std::snprintf(q, sizeof q, "%.2f", m.eqQ[m.currentChannel][30]);
    CHECK(q31 == q);

    // Every worker thread of the links is gone once the window has closed.
    CHECK(threadsAfter <= threadsBefore);
}

TEST_CASE("a processor that never sends its settings block gives up with Import failed and closes the progress dialog")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    BoxLog boxes;
    std::vector<kestra::emu::FaultRule> drops;
    for (uint32_t n = 0; n < 2000; ++n)
        drops.push_back({kestra::emu::FaultKind::Drop, 4, n});  // every EqUser chunk
    LoopbackEmulator emulator(drops, 1);

    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, OptionsFor(emulator.Port(), hid));
    // progressWhileBox starts true, so the check below also fails if whileUp never ran.
    HWND hwnd = nullptr;
    bool sawProgress = false, progressWhileBox = true, mainEnabledAfterBox = false;
    // A real box serves the thread's messages until it is answered; what the
    // user sees meanwhile is the box over the main window, with no full
    // progress bar left standing beside it.
    boxes.whileUp = [&] {
        // 300 ms of dispatching lets the dialog react to the box before the check below.
        const DWORD until = ::GetTickCount() + 300;
        MSG msg{};
        while (::GetTickCount() < until) {
            if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            } else {
                ::Sleep(1);
            }
        }
        // Sampled at the end of those 300 ms with the box still up; any other visible dialog then
        // counts against the test.
        progressWhileBox = !kestra::test::OtherVisibleDialogs(hwnd).empty();
    };
    UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            sawProgress = sawProgress || !kestra::test::OtherVisibleDialogs(hwnd).empty();
            // True once a box has been answered, because the record is added only after whileUp
            // returns.
            return !boxes.Texts().empty();
        },
        [&] { mainEnabledAfterBox = ::IsWindowEnabled(hwnd) != FALSE; return true; },
        Pause(200),
        [&] { return kestra::test::OtherVisibleDialogs(hwnd).empty(); },
        [&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); return true; },
    }, 20000);
    dlg->DoModal();

    CHECK_FALSE(script.TimedOut());
    CHECK(sawProgress);
    // After the 200 ms pause the script also waited for every other dialog to close; this check
    // covers the moment the box was up.
    CHECK_FALSE(progressWhileBox);
    // Read in the step right after the box was answered.
    CHECK(mainEnabledAfterBox);
    REQUIRE(boxes.boxes.size() == 1);
    // StringIn with 1033 reads the English entry. The box must use the import-failed text and the
    // app title, be owned by the main window, and carry language 1033.
    CHECK(kestra::test::Narrow(boxes.boxes[0].text.GetString()) == kestra::test::StringIn(IDS_IMPORT_FAILED, 1033));
    CHECK(kestra::test::Narrow(boxes.boxes[0].caption.GetString()) == kestra::test::StringIn(IDS_APP_TITLE, 1033));
    CHECK(boxes.boxes[0].owner == hwnd);
    CHECK(boxes.boxes[0].language == 1033);
    CHECK(dlg->ReadBackState() == 8);  // no second automatic read-back on this connection
    // The failed read-back must leave the third block unmarked.
    CHECK(kestra::g_model.eqUser3Valid == 0);
}

TEST_CASE("the window's texts come from the interface language's table")
{
    // 2052 and 1033 are the Windows language identifiers for Simplified Chinese and US English.
    kestra::test::PrepareProcess(2052);
    kestra::test::FreshModel();
    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, OptionsFor(DeadPort(), hid));
    HWND hwnd = nullptr;
    std::string connection, hpfTitle;
    UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            connection = ItemText(hwnd, IDC_CONNECTION_TEXT);
            hpfTitle = ItemText(hwnd, IDC_HPF_TITLE);
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        },
    }, 10000);
    dlg->DoModal();
    // English is restored before the checks, so later tests run in English.
    kestra::test::PrepareProcess(1033);

    CHECK_FALSE(script.TimedOut());
    CHECK(connection == kestra::test::StringIn(IDS_DISCONNECTED, 2052));
    // Guards against a table whose Chinese entry equals the English one, which would let the first
    // check pass without any translation.
    CHECK(connection != kestra::test::StringIn(IDS_DISCONNECTED, 1033));
    CHECK(hpfTitle == kestra::test::StringIn(IDS_HIGHPASS_FILTER, 2052));
}
