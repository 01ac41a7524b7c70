// Scratch files of the native tests: unique per test run, so that two runs on
// one machine never read or remove each other's files.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace kestra::test {

inline std::filesystem::path UniqueTempPath(const std::string& name) {
    static const auto run = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    return std::filesystem::temp_directory_path() / ("kestra_" + run + "_" + name);
}

// The UTF-8 text of a path, as the core takes paths.
inline std::string Utf8Path(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace kestra::test
