// The read-back of a connection in the real main window under wine64: the
// model chooser, the identification, the progress dialog, against the
// processor emulator served over loopback TCP in this process, so that every
// moment is taken on one clock. Unpaced and with the processor's 6 ms pacing,
// it prints median and slowest over several runs of:
//   connection -> first information answer (both on the wire),
//   that answer -> the EqUser request (on the wire),
//   the request -> the last EqUser chunk (on the wire; the window's count
//                  reaches 1000 once its decode is done),
//   the last chunk -> the progress dialog closed (no longer visible).
// After each read-back the same window is laid out for 8 outputs and again
// for the identified 16 (the relayout bench's "8 -> 16", with its repaint),
// so that the information answer -> request span has, measured in the same
// run, the identified type's layout to be compared with.
// With --count, hooks on the window thread count what it did in each span:
// texts set, windows moved or sized, paints, timer messages. With --pattern
// the processor holds a pattern rather than its defaults, so that the decode
// changes nearly every value the window shows.
//
// Usage: kestra_readback_bench.exe [runs] [dpi] [--count] [--pattern]
#include "../figures.h"
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app_fixture.h"
#include "framework/app.h"
#include "link/hid_fake.h"
#include "loopback_emulator.h"
#include "res/resource.h"
#include "ui_script.h"

namespace {

double NowMs()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    ::QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / frequency;
}

// What the window thread does, counted by its hooks.
enum Work { SetText, PosChanged, Paint, EraseBackground, TimerMessage, WORK_KINDS };
constexpr const char* WORK_NAMES[WORK_KINDS] = {"texts set", "moved/sized", "paints", "erases", "timer msgs"};
std::array<std::atomic<long>, WORK_KINDS> g_work{};
using WorkCounts = std::array<long, WORK_KINDS>;

WorkCounts TakeCounts()
{
    WorkCounts c{};
    for (int i = 0; i < WORK_KINDS; ++i)
        c[static_cast<size_t>(i)] = g_work[static_cast<size_t>(i)].load();
    return c;
}

LRESULT CALLBACK CountSent(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (m->message == WM_SETTEXT)
            ++g_work[SetText];
        else if (m->message == WM_WINDOWPOSCHANGED)
            ++g_work[PosChanged];
        else if (m->message == WM_ERASEBKGND)
            ++g_work[EraseBackground];
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CountPosted(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        if (m->message == WM_PAINT)
            ++g_work[Paint];
        else if (m->message == WM_TIMER)
            ++g_work[TimerMessage];
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The moments of one connection, in ms on the QueryPerformanceCounter clock; < 0: not seen.
enum Moment { Connected, InfoAnswer, EqUserRequest, LastChunk, CountDone, DialogClosed, MOMENTS };
constexpr const char* SPAN_NAMES[] = {
    "connection -> first information answer",
    "information answer -> EqUser request  ",
    "EqUser request -> last chunk          ",
    "last chunk -> progress dialog closed  ",
};
constexpr Moment SPAN_ENDS[][2] = {
    {Connected, InfoAnswer}, {InfoAnswer, EqUserRequest}, {EqUserRequest, LastChunk}, {LastChunk, DialogClosed}};

struct RunResult {
    std::array<double, MOMENTS> at;
    std::array<WorkCounts, MOMENTS> work;
    double layoutTo16 = -1;  // RelayoutAll with its repaint, 8 -> 16 outputs
};

struct Recorder {
    std::array<std::atomic<double>, MOMENTS> at;
    std::array<WorkCounts, MOMENTS> work{};
    std::atomic<double> lastChunkOnWire{-1};
    WorkCounts workAtLastChunk{};
    Recorder()
    {
        for (auto& a : at)
            a = -1;
    }
    void Mark(Moment m)
    {
        if (at[m].load() >= 0)
            return;
        work[m] = TakeCounts();
        at[m] = NowMs();
    }
};

// The window that holds a given progress bar, among this thread's owned
// top-level windows: looking for a child of the main window (which has no
// owner) would list its thousand children on Wine's server, and a poll every
// millisecond would load the server that the window being measured needs.
HWND FindDialogWith(DWORD thread, int controlId)
{
    struct Search {
        int id;
        HWND found;
    } search{controlId, nullptr};
    ::EnumThreadWindows(
        thread,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (!::GetWindow(w, GW_OWNER) || !::IsWindowVisible(w))
                return TRUE;
            wchar_t cls[64] = L"";
            if (HWND item = ::GetDlgItem(w, s->id))
                ::GetClassNameW(item, cls, 64);
            if (std::wcscmp(cls, PROGRESS_CLASSW) == 0) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

RunResult RunOnce(int paceMs, int dpi, bool pattern)
{
    kestra::test::FreshModel();
    kestra::test::LoopbackEmulator emulator({}, paceMs);
    if (pattern)
        emulator.WithProcessor([](kestra::emu::Processor& p) { p.FillPattern(20260101); });
    Recorder rec;
    emulator.SetLog([&rec](std::string_view line) {
        const bool tx = line.substr(0, 3) == "tx ";
        const bool rx = line.substr(0, 3) == "rx ";
        if (tx && line.find("| device information") != std::string_view::npos)
            rec.Mark(InfoAnswer);
        else if (rx && line.find("| read EqUser") != std::string_view::npos)
            rec.Mark(EqUserRequest);
        else if (tx && line.find("| EqUser chunk") != std::string_view::npos) {
            rec.workAtLastChunk = TakeCounts();
            rec.lastChunkOnWire = NowMs();
        }
    });

    kestra::FakeHidTransport hid;
    kestra::KestraDlgOptions options = kestra::test::OptionsFor(emulator.Port(), hid);
    options.modelChooser = true;
    options.screenDpi = dpi;
    auto dlg = std::make_unique<kestra::CKestraDlg>(nullptr, options);
    CWinApp app;
    app.m_pMainWnd = dlg.get();

    const DWORD uiThread = ::GetCurrentThreadId();
    std::atomic<bool> stop{false}, chainDone{false};
    double layoutTo16 = -1;
    HWND window = nullptr;
    // Lays the window out for 8 outputs and for 16 again, as the relayout
    // bench does; a reply that reported the type meanwhile spoils the pair,
    // which then counts for nothing.
    auto relayoutAs = [&](int type) {
        {
            std::lock_guard lock(dlg->Link().ModelMutex());
            kestra::g_model.deviceType = static_cast<uint8_t>(type);
        }
        const double a = NowMs();
        dlg->RelayoutAll();
        const double b = NowMs();
        return dlg->LaidOutDeviceType() == type ? b - a : -1.0;
    };
    kestra::test::UiScript script(&window, {
        [&] { window = dlg->GetSafeHwnd(); return window != nullptr; },
        kestra::test::WaitFor([&] { return chainDone.load(); }, 20000),
        kestra::test::Do([&] {
            if (chainDone && relayoutAs(kestra::DEVICE_8CH) >= 0)
                layoutTo16 = relayoutAs(kestra::DEVICE_16CH);
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        }),
    }, 30000);
    std::thread watcher([&] {
        HWND progress = nullptr;
        const double start = NowMs();
        double closedAt = -1;
        while (!stop.load()) {
            ::Sleep(1);
            if (emulator.Connections() > 0)
                rec.Mark(Connected);
            if (rec.at[EqUserRequest].load() >= 0 && rec.at[CountDone].load() < 0 && dlg->Link().progress.load() >= 1000)
                rec.Mark(CountDone);
            if (!progress && rec.at[DialogClosed].load() < 0)
                progress = FindDialogWith(uiThread, IDC_LOAD_PROGRESS);
            if (progress && (!::IsWindow(progress) || !::IsWindowVisible(progress))) {
                rec.Mark(DialogClosed);
                progress = nullptr;
                closedAt = NowMs();
            }
            // The rest of the chain (EqUser2, EqUser3) runs out, then the
            // script lays the window out and closes it.
            if (closedAt >= 0 && NowMs() - closedAt > 400)
                chainDone = true;
            if (NowMs() - start > 20000) {
                if (HWND main = dlg->GetSafeHwnd())
                    ::PostMessageW(main, WM_CLOSE, 0, 0);
                break;
            }
        }
    });
    dlg->DoModal();
    stop = true;
    watcher.join();
    app.m_pMainWnd = nullptr;
    emulator.SetLog({});
    emulator.Stop();

    RunResult r{};
    for (int m = 0; m < MOMENTS; ++m) {
        r.at[static_cast<size_t>(m)] = rec.at[static_cast<size_t>(m)].load();
        r.work[static_cast<size_t>(m)] = rec.work[static_cast<size_t>(m)];
    }
    r.at[LastChunk] = rec.lastChunkOnWire.load();
    r.work[LastChunk] = rec.workAtLastChunk;
    r.layoutTo16 = layoutTo16;
    return r;
}

using kestra::bench::Figures;
using kestra::bench::Summary;

void Report(const char* title, const std::vector<RunResult>& runs, bool counts)
{
    std::printf("%s (%zu runs)\n", title, runs.size());
    std::vector<double> totals;
    for (const RunResult& r : runs)
        if (r.at[Connected] >= 0 && r.at[DialogClosed] >= 0)
            totals.push_back(r.at[DialogClosed] - r.at[Connected]);
    for (size_t s = 0; s < std::size(SPAN_ENDS); ++s) {
        const Moment a = SPAN_ENDS[s][0], b = SPAN_ENDS[s][1];
        std::vector<double> v;
        std::array<std::vector<double>, WORK_KINDS> work;
        for (const RunResult& r : runs) {
            if (r.at[a] < 0 || r.at[b] < 0)
                continue;
            v.push_back(r.at[b] - r.at[a]);
            for (int k = 0; k < WORK_KINDS; ++k)
                work[static_cast<size_t>(k)].push_back(
                    static_cast<double>(r.work[b][static_cast<size_t>(k)] - r.work[a][static_cast<size_t>(k)]));
        }
        const Figures f = Summary(v);
        std::printf("  %s  median %7.1f ms, slowest %7.1f ms  (%zu seen)\n", SPAN_NAMES[s], f.median, f.slowest, v.size());
        if (counts) {
            std::printf("      window thread, median:");
            for (int k = 0; k < WORK_KINDS; ++k)
                std::printf(" %s %.0f%s", WORK_NAMES[k], Summary(work[static_cast<size_t>(k)]).median,
                            k + 1 < WORK_KINDS ? "," : "\n");
        }
    }
    std::vector<double> decode;
    for (const RunResult& r : runs)
        if (r.at[LastChunk] >= 0 && r.at[CountDone] >= 0)
            decode.push_back(r.at[CountDone] - r.at[LastChunk]);
    const Figures d = Summary(decode);
    std::printf("  (of the last span: last chunk -> count at 1000, after the decode: median %.1f ms, slowest %.1f ms)\n",
                d.median, d.slowest);
    const Figures t = Summary(totals);
    std::printf("  connection -> dialog closed: median %.1f ms, slowest %.1f ms\n", t.median, t.slowest);
    std::vector<double> layouts;
    for (const RunResult& r : runs)
        if (r.layoutTo16 >= 0)
            layouts.push_back(r.layoutTo16);
    const Figures l = Summary(layouts);
    std::printf("  then in the same window, RelayoutAll 8 -> 16 outputs with its repaint: median %.1f ms, slowest %.1f ms "
                "(%zu seen)\n", l.median, l.slowest, layouts.size());
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 7, dpi = 0;
    bool counts = false, pattern = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0)
            counts = true;
        else if (std::strcmp(argv[i], "--pattern") == 0)
            pattern = true;
        else if (positional++ == 0)
            runs = std::max(1, std::atoi(argv[i]));
        else
            dpi = std::atoi(argv[i]);
    }
    kestra::test::PrepareProcess();
    HHOOK sent = nullptr, posted = nullptr;
    if (counts) {
        sent = ::SetWindowsHookExW(WH_CALLWNDPROC, CountSent, nullptr, ::GetCurrentThreadId());
        posted = ::SetWindowsHookExW(WH_GETMESSAGE, CountPosted, nullptr, ::GetCurrentThreadId());
    }
    std::printf("Read-back of a 16-output processor in the main window (wine64, %s dpi, %s%s)\n",
                dpi ? std::to_string(dpi).c_str() : "screen", pattern ? "patterned settings" : "default settings",
                counts ? ", counting hooks on: slower" : "");
    for (int pace : {0, 6}) {
        std::vector<RunResult> results;
        for (int i = 0; i < runs; ++i)
            results.push_back(RunOnce(pace, dpi, pattern));
        Report(pace ? "paced, 6 ms between replies" : "unpaced", results, counts);
    }
    if (sent)
        ::UnhookWindowsHookEx(sent);
    if (posted)
        ::UnhookWindowsHookEx(posted);
    return 0;
}
