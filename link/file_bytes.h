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

// Creates or empties the file and writes the bytes; false when any of it failed.
bool WriteFileBytes(const std::string& utf8Path, std::span<const uint8_t> bytes);

// UTF-16 code units of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace kestra
