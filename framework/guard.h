// Every call from Windows into the program's handlers runs through Guarded:
// an exception must never unwind through Windows' own frames (on i686 it
// cannot), so a framework exception is reported to the user and any other
// is shown as an error; the message then gets its fallback answer.
//
// A handler that keeps failing (a timer, a paint) would otherwise open a box
// for every message, each inside the last one's loop: while one report is on
// screen, further failures are only written to the debugger output.
#pragma once
#include "framework/cstring.h"
#include "framework/exception.h"
#include "framework/msgbox.h"

#include <atomic>
#include <exception>

namespace kestra::fw {

namespace detail {

inline std::atomic<bool>& ReportShowing() noexcept
{
    static std::atomic<bool> showing{false};
    return showing;
}

template <class Show>
void ReportOnce(Show&& show, const CString& text) noexcept
{
    if (ReportShowing().exchange(true)) {
        ::OutputDebugStringW((L"Kestra: error while another is shown: " + text + L"\n").GetString());
        return;
    }
    struct Reset {
        ~Reset() { ReportShowing() = false; }
    } reset;
    try {
        show();
    } catch (...) {
    }
}

}  // namespace detail

// Runs call(); after an exception, reports it and answers fallback().
template <class F, class D, class R = decltype(std::declval<F&>()())>
R GuardedOr(F&& call, D&& fallback) noexcept
{
    try {
        return call();
    } catch (const CException& e) {
        detail::ReportOnce([&] { e.ReportError(); }, e.GetErrorMessage());
    } catch (const std::exception& e) {
        const CString text = CString::FromAnsi(e.what());
        detail::ReportOnce([&] { AfxMessageBox(text.GetString(), MB_OK | MB_ICONERROR); }, text);
    }
    try {
        return fallback();
    } catch (...) {
        return R{};
    }
}

template <class F, class R = decltype(std::declval<F&>()())>
R Guarded(F&& call, R fallback = R{}) noexcept
{
    return GuardedOr(std::forward<F>(call), [&] { return fallback; });
}

}  // namespace kestra::fw
