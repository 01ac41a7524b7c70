// file_calls on POSIX systems (the native build of the core and its tools).
#ifndef _WIN32
#include "link/file_calls.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace kestra::file_calls {

bool RenameReplacing(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool Remove(const std::string& path) { return unlink(path.c_str()) == 0; }

bool SizeAndWriteTime(const std::string& path, uint64_t& size, int64_t& writeTime) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    writeTime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace kestra::file_calls
#endif
