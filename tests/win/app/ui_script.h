// Drives a window from inside its own modal loop: steps run one after the
// other on the window's thread, every few milliseconds, each until it
// reports that it is done. A run that overstays its time-out is closed with
// WM_CLOSE so that a failing test never hangs, and says so on stderr at once,
// with its step: should the window not close, whatever stops the program
// later (the test runner's time limit) leaves that line in the log.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestra::test {

class UiScript {
public:
    using Step = std::function<bool()>;
    // onTimeout replaces the WM_CLOSE to *target (a window that WM_CLOSE
    // does not end needs its own way out).
    UiScript(HWND* target, std::vector<Step> steps, int timeoutMs, std::function<void()> onTimeout = {},
             int periodMs = 10);
    ~UiScript();
    UiScript(const UiScript&) = delete;
    UiScript& operator=(const UiScript&) = delete;

    bool Finished() const { return m_next == m_steps.size(); }
    bool TimedOut() const { return m_timedOut; }
    // Index of the step that was running when time ran out.
    size_t StepReached() const { return m_next; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    void Run();

    HWND* m_target;
    std::vector<Step> m_steps;
    std::function<void()> m_onTimeout;
    size_t m_next = 0;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timedOut = false;
    bool m_running = false;
    bool m_reported = false;
    UINT_PTR m_timer = 0;
};

// A step that waits the given time.
UiScript::Step Pause(int ms);
// A step that waits for cond, at most ms; it never fails by itself: what it
// waited for is checked afterwards.
UiScript::Step WaitFor(std::function<bool()> cond, int ms);
// A step that does something and is done.
UiScript::Step Do(std::function<void()> f);

// xdotool on the X display the program runs on, started and left to run, so
// that the window keeps serving the input it produces.
bool StartXdotool(const std::wstring& arguments);

// Every WM_VSCROLL `slider` sends its parent on this thread, with the
// slider's position and the value `stored` reads right after the parent
// handled it.
class ScrollLog {
public:
    explicit ScrollLog(std::function<int()> stored);
    ~ScrollLog();
    ScrollLog(const ScrollLog&) = delete;
    ScrollLog& operator=(const ScrollLog&) = delete;

    HWND slider = nullptr;
    std::vector<std::pair<int, int>> seen;  // position, stored value
    bool released = false;                  // the slider reported the end of a drag

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static inline ScrollLog* s_self = nullptr;
    std::function<int()> m_stored;
    HHOOK m_hook = nullptr;
};

// Visible dialogs of this thread other than `except`.
std::vector<HWND> OtherVisibleDialogs(HWND except);

std::string Narrow(const wchar_t* text);
std::string WindowTextUtf8(HWND window);

}  // namespace kestra::test
