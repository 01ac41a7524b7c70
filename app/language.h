// Choice of the interface language at start-up: the language file, looked for
// in a fixed order, or else the system's default language.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestra {

// Where the language file may lie, in the order they are looked at.
inline constexpr const wchar_t* LANGUAGE_FILE_PATHS[] = {
    L"C:\\DspLanguage.ini", L"D:\\DspLanguage.ini", L"DspLanguage.ini"};

struct LanguageChoice {
    uint16_t langId = 0;
    // 0 = taken from the system, 1 = file with 2052 or an unlisted id,
    // 2..5 = file with 1033, 1031, 1036, 1040.
    int languageIndex = 0;
};

// How the chooser sees the file system; the program uses the real one.
struct LanguageFileSystem {
    virtual bool Exists(const std::wstring& path) const = 0;
    // The file's first bytes (at most `max`), or nothing when it cannot be opened.
    virtual std::optional<std::vector<uint8_t>> ReadHead(const std::wstring& path, size_t max) const = 0;

protected:
    ~LanguageFileSystem() = default;
};

// The language for a system default language id when no file decides it.
uint16_t LanguageForSystem(uint16_t systemLangId);

// Only the first existing path counts: when it cannot be opened the system
// language is taken, and the later paths are not looked at. Whatever a readable
// file holds is taken as it is: a short file fills only the bytes it has.
LanguageChoice ChooseUiLanguage(const LanguageFileSystem& fs, std::span<const std::wstring> paths,
                                uint16_t systemLangId);

// The same over the real file system: at the given paths, or the usual ones.
LanguageChoice ChooseUiLanguage(std::span<const std::wstring> paths, uint16_t systemLangId);
LanguageChoice ChooseUiLanguage(uint16_t systemLangId);

}  // namespace kestra
