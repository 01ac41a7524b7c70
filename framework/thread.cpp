/*
 * Starts worker threads with _beginthreadex, passing the CWinThread object to Entry as its
 * argument. Entry runs the stored procedure and, when m_bAutoDelete is still set, deletes the
 * object, whose destructor closes the handle.
 */
#include "framework/thread.h"

#include <process.h>

CWinThread::~CWinThread()
{
    if (m_hThread) ::CloseHandle(m_hThread);
}

unsigned __stdcall CWinThread::Entry(void* self)
{
    auto* thread = static_cast<CWinThread*>(self);
    const UINT result = thread->m_procedure(thread->m_parameter);
    // The flag is read only after the procedure returns; once the object is deleted, neither it
    // nor its handle may be used.
    if (thread->m_bAutoDelete) delete thread;
    return result;
}

CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority, UINT stackSize,
                           DWORD createFlags, LPSECURITY_ATTRIBUTES security)
{
    if (!procedure) return nullptr;
    auto* thread = new CWinThread(procedure, parameter);
    unsigned id = 0;
    const uintptr_t handle = ::_beginthreadex(security, stackSize, &CWinThread::Entry, thread,
                                              CREATE_SUSPENDED, &id);
    if (!handle) {
        delete thread;
        return nullptr;
    }
    thread->m_hThread = reinterpret_cast<HANDLE>(handle);
    thread->m_nThreadID = id;
    ::SetThreadPriority(thread->m_hThread, priority);
    if (!(createFlags & CREATE_SUSPENDED)) ::ResumeThread(thread->m_hThread);
    return thread;
}
