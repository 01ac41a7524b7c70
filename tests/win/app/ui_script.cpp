/*
 * Runs scripted test steps from whatever message loop the thread is in. The constructor starts a
 * windowless thread timer and registers the script under the timer's id; Tick finds the script by
 * that id and calls Run, which moves through the steps until one is not yet done. Pause, WaitFor
 * and Do build steps. ScrollLog hooks this thread's window procedures to record slider scrolls,
 * OtherVisibleDialogs lists this thread's dialogs, and the last two helpers turn window text into
 * UTF-8.
 */
#include "ui_script.h"

#include <commctrl.h>

#include <cstdio>
#include <map>
#include <memory>

namespace kestra::test {

namespace {
// A windowless timer's callback receives only the timer id, so this map is how Tick finds its
// script; the destructor erases the entry, so a late tick for a destroyed script finds nothing and
// does nothing.
std::map<UINT_PTR, UiScript*>& Scripts()
{
    static std::map<UINT_PTR, UiScript*> scripts;
    return scripts;
}
}  // namespace

// The deadline is set once here, so the time-out covers the whole script rather than each step:
// with timeoutMs 60000, every step must be done within one minute of construction.
UiScript::UiScript(HWND* target, std::vector<Step> steps, int timeoutMs, std::function<void()> onTimeout,
                   int periodMs)
    : m_target(target), m_steps(std::move(steps)), m_onTimeout(std::move(onTimeout)),
      m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs))
{
    // With no window, SetTimer returns a fresh id, and Tick runs for each WM_TIMER that any
    // message loop on this thread dispatches, including a modal dialog's loop.
    m_timer = ::SetTimer(nullptr, 0, static_cast<UINT>(periodMs), &UiScript::Tick);
    Scripts()[m_timer] = this;
}

UiScript::~UiScript()
{
    ::KillTimer(nullptr, m_timer);
    Scripts().erase(m_timer);
}

void CALLBACK UiScript::Tick(HWND, UINT, UINT_PTR id, DWORD)
{
    auto it = Scripts().find(id);
    if (it != Scripts().end())
        it->second->Run();
}

void UiScript::Run()
{
    // A step may open a nested modal loop that ticks again: not re-entered,
    // but a step still running there past the time-out is told of.
    if (m_running && !m_reported && std::chrono::steady_clock::now() > m_deadline) {
        // m_reported keeps this message to a single line however many ticks arrive during the
        // nested loop.
        m_reported = true;
        std::fprintf(stderr, "ui script: step %zu of %zu has not returned when its time ran out\n", m_next + 1,
                     m_steps.size());
        std::fflush(stderr);
    }
    // Once timed out, the script never runs steps again, so onTimeout or the WM_CLOSE happens only
    // once.
    if (m_running || Finished() || m_timedOut)
        return;
    m_running = true;
    // Several steps can finish in one tick: Do steps always return true, so a Do and the condition
    // after it run back to back, and the first step that returns false is tried again on the next
    // tick.
    while (!Finished() && m_steps[m_next]())
        ++m_next;
    // The deadline is checked only after a step has returned false, so a script that completes
    // late in one tick is not reported as timed out.
    if (!Finished() && std::chrono::steady_clock::now() > m_deadline) {
        m_timedOut = true;
        std::fprintf(stderr, "ui script: step %zu of %zu not done when its time ran out; closing its window\n",
                     m_next + 1, m_steps.size());
        std::fflush(stderr);
        // *m_target is read only now, so a window handle stored after construction is the one that
        // gets closed.
        if (m_onTimeout)
            m_onTimeout();
        else if (m_target && *m_target)
            ::PostMessageW(*m_target, WM_CLOSE, 0, 0);
    }
    m_running = false;
}

UiScript::Step Pause(int ms)
{
    // The state sits in a shared_ptr because the returned std::function is copied. A zero time
    // point means the pause has not started, so Pause(500) first called at time t returns false
    // until t plus 500 ms.
    auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    return [until, ms] {
        const auto now = std::chrono::steady_clock::now();
        if (*until == std::chrono::steady_clock::time_point{})
            *until = now + std::chrono::milliseconds(ms);
        return now >= *until;
    };
}

UiScript::Step WaitFor(std::function<bool()> cond, int ms)
{
    auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    return [cond = std::move(cond), until, ms] {
        const auto now = std::chrono::steady_clock::now();
        if (*until == std::chrono::steady_clock::time_point{}) *until = now + std::chrono::milliseconds(ms);
        if (cond() || now >= *until) {
            *until = {};
            return true;
        }
        return false;
    };
}

UiScript::Step Do(std::function<void()> f)
{
    return [f = std::move(f)] {
        f();
        return true;
    };
}

// Only starts the process and closes both handles at once, without waiting; true means it was
// started, not that xdotool succeeded.
bool StartXdotool(const std::wstring& arguments)
{
    std::wstring command = L"Z:\\usr\\bin\\xdotool " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

ScrollLog::ScrollLog(std::function<int()> stored) : m_stored(std::move(stored))
{
    // Only one ScrollLog can be active at a time, because the hook reaches it through this single
    // static pointer.
    s_self = this;
    // WH_CALLWNDPROCRET calls Hook after the window procedure returns, so m_stored reads the value
    // after the parent has handled the scroll.
    m_hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &Hook, nullptr, ::GetCurrentThreadId());
}

ScrollLog::~ScrollLog()
{
    ::UnhookWindowsHookEx(m_hook);
    s_self = nullptr;
}

LRESULT CALLBACK ScrollLog::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // For a control's WM_VSCROLL, lParam is the control's handle, which limits recording to the
    // chosen slider.
    if (code == HC_ACTION && s_self && msg->message == WM_VSCROLL && s_self->slider &&
        reinterpret_cast<HWND>(msg->lParam) == s_self->slider) {
        const int pos = static_cast<int>(::SendMessageW(s_self->slider, TBM_GETPOS, 0, 0));
        s_self->seen.emplace_back(pos, s_self->m_stored());
        // released stays true once any TB_ENDTRACK has been seen.
        s_self->released = s_self->released || LOWORD(msg->wParam) == TB_ENDTRACK;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

namespace {
struct DialogSearch {
    HWND except;
    std::vector<HWND> found;
};
// "#32770" is the system dialog class. Returning TRUE keeps the enumeration going, so every match
// is collected.
BOOL CALLBACK CollectDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<DialogSearch*>(param);
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (window != search->except && ::IsWindowVisible(window) && std::wstring(cls) == L"#32770")
        search->found.push_back(window);
    return TRUE;
}
}  // namespace

std::vector<HWND> OtherVisibleDialogs(HWND except)
{
    DialogSearch search{except, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Narrow(const wchar_t* text)
{
    // With a length of -1, the size returned includes the terminator. For L"Ab", n is 3 and the
    // string holds 2 bytes; when the conversion fails, n is 0 and the result is empty.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::string WindowTextUtf8(HWND window)
{
    // The buffer holds at most 511 characters plus the terminator, so longer text is cut. Zero
    // filling gives an empty result when nothing is copied.
    wchar_t buffer[512] = {};
    ::SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
    return Narrow(buffer);
}

}  // namespace kestra::test
