/*
 * Implements CFile and its exception over Win32 file handles, and CException::ReportError for all
 * exceptions. Open turns the mode and share bits into CreateFileW arguments and reports failure by
 * its result and the optional exception. The other operations throw a CFileException whose cause
 * comes from CauseFromOsError and which carries the file's name. A closed CFile holds
 * INVALID_HANDLE_VALUE, which IsOpen tests, so Close, Abort and the destructor may run on a closed
 * file.
 */
#include "framework/file.h"

#include "framework/msgbox.h"

CFileException::Cause CFileException::CauseFromOsError(LONG osError) noexcept
{
    // Several codes share one cause, for example ERROR_INVALID_DRIVE gives badPath; any code not
    // listed becomes genericException.
    switch (osError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_INVALID_DRIVE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK: case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

CString CFileException::GetErrorMessage() const
{
    CString what;
    // Builds one sentence from the cause and the name: fileNotFound with "a.txt" gives: The file
    // "a.txt" was not found. Causes without their own text, none included, take the default
    // wording.
    switch (m_cause) {
    case fileNotFound: what = L"was not found"; break;
    case badPath: what = L"has a path that is not valid"; break;
    case accessDenied: what = L"cannot be accessed"; break;
    case sharingViolation: case lockViolation: what = L"is in use by another program"; break;
    case diskFull: what = L"cannot be written: the disk is full"; break;
    case endOfFile: what = L"ended before all of it was read"; break;
    default: what = L"cannot be read or written"; break;
    }
    CString message;
    message.Format(L"The file \"%s\" %s.", m_strFileName.IsEmpty() ? L"(unnamed)" : m_strFileName.GetString(),
                   what.GetString());
    return message;
}

// Asks the derived class for its text and returns the message box's answer.
int CException::ReportError(UINT type) const { return AfxMessageBox(GetErrorMessage().GetString(), type); }

CFile::CFile(LPCWSTR fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error)) throw error;
}

CFile::~CFile()
{
    // Closes quietly: unlike Close, the destructor does not report a failed CloseHandle.
    if (IsOpen()) ::CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error)
{
    // Reopening drops the old handle through Abort, which never throws, so a close failure cannot
    // stop the new open.
    if (IsOpen()) Abort();
    m_fileName = fileName ? fileName : L"";
    DWORD access = 0;
    // The low two bits pick access: 0 reads, 1 writes, 2 or 3 read and write.
    switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD share = 0;
    // Bits 0x70 pick sharing; values the enum doesn't name, such as 0x50, take the default like
    // shareCompat.
    switch (openFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    case shareExclusive: share = 0; break;
    default: share = FILE_SHARE_READ; break;  // compatibility mode lets readers in
    }
    DWORD disposition = OPEN_EXISTING;
    // Without modeCreate the file must exist. modeCreate alone empties an existing file; with
    // modeNoTruncate its contents stay.
    if (openFlags & modeCreate) disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    m_hFile = ::CreateFileW(m_fileName.GetString(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile != INVALID_HANDLE_VALUE) return TRUE;
    if (error) {
        // Read at once, before any other call can replace the thread's last error.
        const LONG osError = static_cast<LONG>(::GetLastError());
        *error = CFileException(CFileException::CauseFromOsError(osError), osError, m_fileName);
    }
    return FALSE;
}

void CFile::ThrowLastError() const
{
    const LONG osError = static_cast<LONG>(::GetLastError());
    throw CFileException(CFileException::CauseFromOsError(osError), osError, m_fileName);
}

void CFile::Close()
{
    if (!IsOpen()) return;
    const BOOL ok = ::CloseHandle(m_hFile);
    // Marked closed before throwing, so the destructor won't close the handle a second time.
    m_hFile = INVALID_HANDLE_VALUE;
    if (!ok) ThrowLastError();
}

void CFile::Abort() noexcept
{
    if (IsOpen()) ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    // A zero count returns without calling ReadFile; at the end of the file ReadFile succeeds with
    // 0 bytes read.
    if (count == 0) return 0;
    DWORD read = 0;
    if (!::ReadFile(m_hFile, buffer, count, &read, nullptr)) ThrowLastError();
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0) return;
    DWORD written = 0;
    if (!::WriteFile(m_hFile, buffer, count, &written, nullptr)) ThrowLastError();
    // A write that succeeds but stores fewer bytes than asked is reported as a full disk.
    if (written != count) throw CFileException(CFileException::diskFull, ERROR_DISK_FULL, m_fileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    // SeekPosition values equal the Win32 move methods, so `from` passes straight through; the
    // result is the new offset from the start.
    if (!::SetFilePointerEx(m_hFile, distance, &position, from)) ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(m_hFile, &size)) ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) ThrowLastError();
    return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::SetLength(ULONGLONG length)
{
    // The file ends where its pointer is, so the pointer moves first: SetLength(100) leaves a
    // 100-byte file with the position at 100.
    Seek(static_cast<LONGLONG>(length), begin);
    if (!::SetEndOfFile(m_hFile)) ThrowLastError();
}

void CFile::Flush()
{
    if (IsOpen() && !::FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Remove(LPCWSTR fileName)
{
    if (!::DeleteFileW(fileName)) {
        const LONG osError = static_cast<LONG>(::GetLastError());
        throw CFileException(CFileException::CauseFromOsError(osError), osError, CString(fileName));
    }
}

void CFile::Rename(LPCWSTR oldName, LPCWSTR newName)
{
    if (!::MoveFileW(oldName, newName)) {
        const LONG osError = static_cast<LONG>(::GetLastError());
        // The exception carries the old name, the file that could not be moved.
        throw CFileException(CFileException::CauseFromOsError(osError), osError, CString(oldName));
    }
}
