// Worker threads. AfxBeginThread always creates the thread suspended, sets its
// priority and only then lets it run (unless the caller asked for
// CREATE_SUSPENDED), so the priority holds from the first instruction.
//
// With m_bAutoDelete (the default) the object deletes itself, closing the
// handle, when the thread ends: the caller may then keep neither pointer nor
// handle. A caller that waits on m_hThread clears m_bAutoDelete while the
// thread is still suspended and deletes the object itself.
#pragma once
#include <windows.h>

using AFX_THREADPROC = UINT(__cdecl*)(LPVOID parameter);

class CWinThread {
public:
    CWinThread(AFX_THREADPROC procedure, LPVOID parameter) noexcept : m_procedure(procedure), m_parameter(parameter) {}
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;
    virtual ~CWinThread();

    DWORD ResumeThread() noexcept { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() noexcept { return ::SuspendThread(m_hThread); }
    BOOL SetThreadPriority(int priority) noexcept { return ::SetThreadPriority(m_hThread, priority); }
    int GetThreadPriority() const noexcept { return ::GetThreadPriority(m_hThread); }
    operator HANDLE() const noexcept { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    static unsigned __stdcall Entry(void* self);
    AFX_THREADPROC m_procedure;
    LPVOID m_parameter;
};

// Null when the thread cannot be created.
CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
