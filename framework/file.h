// Files: CFile with the usual open modes. Open reports failure by its result
// (and the optional exception object); Read, Write and the like throw
// CFileException, which a message handler may leave to the framework: the
// window procedure reports it to the user.
#pragma once
#include "framework/cstring.h"
#include "framework/exception.h"

#include <windows.h>

class CFileException : public CException {
public:
    enum Cause { none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied, invalidFile,
                 removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation, lockViolation, diskFull,
                 endOfFile };
    CFileException() = default;
    CFileException(Cause cause, LONG osError, CString fileName)
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
    static Cause CauseFromOsError(LONG osError) noexcept;
    CString GetErrorMessage() const override;

    Cause m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020, shareDenyRead = 0x0030,
        shareDenyNone = 0x0040, modeNoInherit = 0x0080, modeCreate = 0x1000, modeNoTruncate = 0x2000,
        typeText = 0x4000, typeBinary = 0x8000,
    };
    enum SeekPosition { begin = FILE_BEGIN, current = FILE_CURRENT, end = FILE_END };

    CFile() = default;
    // Throws CFileException when the file cannot be opened.
    CFile(LPCWSTR fileName, UINT openFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
    void Close();
    void Abort() noexcept;
    // Returns the bytes read; fewer than asked only at the end of the file.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    ULONGLONG GetLength() const;
    ULONGLONG GetPosition() const;
    void SetLength(ULONGLONG length);
    void Flush();
    CString GetFilePath() const { return m_fileName; }
    BOOL IsOpen() const noexcept { return m_hFile != INVALID_HANDLE_VALUE; }

    static void Remove(LPCWSTR fileName);
    static void Rename(LPCWSTR oldName, LPCWSTR newName);

    HANDLE m_hFile = INVALID_HANDLE_VALUE;

private:
    [[noreturn]] void ThrowLastError() const;
    CString m_fileName;
};
