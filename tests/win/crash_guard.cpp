// A crashing program under Wine may exit 0; this filter turns any unhandled
// exception into a failing exit code that ctest sees.
#include <windows.h>
#include <cstdio>

namespace {
LONG WINAPI FailOnCrash(EXCEPTION_POINTERS* info)
{
    std::fprintf(stderr, "unhandled exception 0x%08lx\n",
                 static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

struct CrashGuard {
    CrashGuard()
    {
        SetUnhandledExceptionFilter(FailOnCrash);
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    }
} g_crashGuard;
}  // namespace
