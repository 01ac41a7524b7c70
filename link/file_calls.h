// The few file-system calls file_bytes needs beyond the C library, one
// implementation per platform (link/file_calls_posix.cpp, link/win/file_calls.cpp):
// the standard library's filesystem module would do it in three lines and
// triple the size of the statically linked program. Paths are UTF-8.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kestra::file_calls {

// Renames from over to, replacing a file that is there.
bool RenameReplacing(const std::string& from, const std::string& to);
bool Remove(const std::string& path);
// Size and last write time (in the platform's own unit) of a regular file.
bool SizeAndWriteTime(const std::string& path, uint64_t& size, int64_t& writeTime);

}  // namespace kestra::file_calls
