// file_calls on Windows: the wide-character calls, so that a path with any
// characters works whatever the ANSI code page.
#include "link/file_calls.h"

#include <windows.h>

#include "link/file_bytes.h"

namespace kestra::file_calls {

namespace {

const wchar_t* Wide(const std::u16string& name) { return reinterpret_cast<const wchar_t*>(name.c_str()); }

}  // namespace

bool RenameReplacing(const std::string& from, const std::string& to) {
    const std::u16string target = Utf8ToUtf16(to);
    // Windows refuses to replace a read-only file; Wine run as root replaces
    // it. Asked first, so that a file the user protected stays as it is
    // wherever the program runs.
    const DWORD attributes = GetFileAttributesW(Wide(target));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    // Without MOVEFILE_REPLACE_EXISTING (and in the C library's rename) an
    // existing target makes the move fail.
    return MoveFileExW(Wide(Utf8ToUtf16(from)), Wide(target), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool Remove(const std::string& path) { return DeleteFileW(Wide(Utf8ToUtf16(path))) != 0; }

bool SizeAndWriteTime(const std::string& path, uint64_t& size, int64_t& writeTime) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(Utf8ToUtf16(path)), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    writeTime = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                     data.ftLastWriteTime.dwLowDateTime);
    return true;
}

}  // namespace kestra::file_calls
