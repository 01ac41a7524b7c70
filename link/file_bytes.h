// Reads a whole file into memory without the stream library: the core's one
// file reader, portable and free of Windows headers. Paths are UTF-8; on
// Windows they are opened by their UTF-16 name, so folders with non-ASCII
// names work whatever the ANSI code page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <vector>

namespace kestra {

// The file's bytes, or its first maxBytes; null when it cannot be opened or
// read that far.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& utf8Path, size_t maxBytes = SIZE_MAX);

// Replaces the file whole: the bytes go to a temporary file beside it, which
// is renamed over it only once every byte is written and closed. False when
// any of it failed; the temporary file is then removed and a file that was
// there before is left as it was.
bool WriteFileBytes(const std::string& utf8Path, std::span<const uint8_t> bytes);

// The temporary file WriteFileBytes writes before it renames it.
std::string TemporaryFileFor(const std::string& utf8Path);

// What tells one version of a file from the next without reading it: its
// size and last write time. Null when there is no such file.
struct FileStamp {
    uint64_t size = 0;
    int64_t writeTime = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampFile(const std::string& utf8Path);

// UTF-16 code units of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace kestra
