#include "presets/pc_file.h"

#include <fstream>

namespace kestra {

bool FileExtensionIs(const std::filesystem::path& path, std::u16string_view extension)
{
    const std::u16string name = path.filename().u16string();
    const size_t dot = name.rfind(u'.');
    return dot != std::u16string::npos && std::u16string_view(name).substr(dot + 1) == extension;
}

std::optional<std::vector<uint8_t>> ReadFileHead(const std::filesystem::path& path, size_t maxBytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(maxBytes);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(maxBytes));
    if (file.bad()) return std::nullopt;
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}

bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

}  // namespace kestra
