// Every call from Windows into the program's handlers runs through Guarded:
// an exception must never unwind through Windows' own frames (on i686 it
// cannot), so a framework exception is reported to the user and any other
// is shown as an error; the message then counts as handled with `fallback`.
#pragma once
#include "framework/cstring.h"
#include "framework/exception.h"
#include "framework/msgbox.h"

#include <exception>

namespace kestra::fw {

template <class F, class R = decltype(std::declval<F&>()())>
R Guarded(F&& call, R fallback = R{}) noexcept
{
    try {
        return call();
    } catch (const CException& e) {
        e.ReportError();
    } catch (const std::exception& e) {
        AfxMessageBox(CString::FromAnsi(e.what()).GetString(), MB_OK | MB_ICONERROR);
    }
    return fallback;
}

}  // namespace kestra::fw
