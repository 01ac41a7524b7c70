// The PC files of the presets: their extension test and bounded reads and
// whole writes, the same for the preset text file and the backup file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kestra {

// The part of the file name after its last point is exactly `extension`
// (case counts: "x.INI" is no "ini" file).
bool FileExtensionIs(const std::filesystem::path& path, std::u16string_view extension);

// At most maxBytes from the start of the file; null when it cannot be opened
// or read.
std::optional<std::vector<uint8_t>> ReadFileHead(const std::filesystem::path& path, size_t maxBytes);

// Creates or empties the file and writes the bytes; false when any of it failed.
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace kestra
