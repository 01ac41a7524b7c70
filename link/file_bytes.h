// Reads a whole file into memory without the stream library: the core's one
// file reader, portable and free of Windows headers. Paths are UTF-8; on
// Windows they are opened by their UTF-16 name, so folders with non-ASCII
// names work whatever the ANSI code page.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestra {

// Null when the file cannot be opened or read to its end.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& utf8Path);

// UTF-16 code units of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace kestra
