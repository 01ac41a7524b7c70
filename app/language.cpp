#include "app/language.h"

#include <windows.h>

namespace kestra {

uint16_t LanguageForSystem(uint16_t systemLangId)
{
    switch (systemLangId & 0x3FF) {
    case LANG_CHINESE: return 2052;
    case LANG_GERMAN: return 1031;
    case LANG_FRENCH: return 1036;
    case LANG_ITALIAN: return 1040;
    default: return 1033;
    }
}

static int IndexOfFileLanguage(uint16_t id)
{
    switch (id) {
    case 1033: return 2;
    case 1031: return 3;
    case 1036: return 4;
    case 1040: return 5;
    default: return 1;
    }
}

LanguageChoice ChooseUiLanguage(const LanguageFileSystem& fs, std::span<const std::wstring> paths,
                                uint16_t systemLangId)
{
    for (const std::wstring& path : paths) {
        if (!fs.Exists(path))
            continue;
        if (auto bytes = fs.ReadHead(path, 2)) {
            LanguageChoice choice;
            // Little-endian, byte by byte, so a one-byte file sets only the low byte.
            for (size_t i = 0; i < bytes->size() && i < 2; ++i)
                choice.langId |= static_cast<uint16_t>((*bytes)[i] << (8 * i));
            choice.languageIndex = IndexOfFileLanguage(choice.langId);
            return choice;
        }
        break;
    }
    return {LanguageForSystem(systemLangId), 0};
}

namespace {
struct RealFileSystem final : LanguageFileSystem {
    bool Exists(const std::wstring& path) const override
    {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::optional<std::vector<uint8_t>> ReadHead(const std::wstring& path, size_t max) const override
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return std::nullopt;
        std::vector<uint8_t> bytes(max);
        DWORD got = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(max), &got, nullptr))
            got = 0;
        CloseHandle(file);
        bytes.resize(got);
        return bytes;
    }
};
}  // namespace

LanguageChoice ChooseUiLanguage(std::span<const std::wstring> paths, uint16_t systemLangId)
{
    return ChooseUiLanguage(RealFileSystem{}, paths, systemLangId);
}

LanguageChoice ChooseUiLanguage(uint16_t systemLangId)
{
    static const std::wstring paths[] = {LANGUAGE_FILE_PATHS[0], LANGUAGE_FILE_PATHS[1], LANGUAGE_FILE_PATHS[2]};
    return ChooseUiLanguage(paths, systemLangId);
}

}  // namespace kestra
