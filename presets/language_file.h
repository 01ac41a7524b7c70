// The language file ("DspLanguage.ini"): two bytes, the interface language's
// id, little-endian. Three places are looked at in a fixed order; the first
// file that exists decides the language of the next start. The start-up reads
// it, the Setup dialog writes or removes it.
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

// How the reader and the writer see the file system; the program uses the real one.
struct LanguageFileSystem {
    virtual bool Exists(const std::wstring& path) const = 0;
    // The file's first bytes (at most `max`), or nothing when it cannot be opened.
    virtual std::optional<std::vector<uint8_t>> ReadHead(const std::wstring& path, size_t max) const = 0;
    // Creates or truncates the file and writes the bytes; false when it cannot be opened.
    virtual bool Write(const std::wstring& path, const std::vector<uint8_t>& bytes) = 0;
    virtual bool Remove(const std::wstring& path) = 0;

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

// The Setup dialog's language list: 0 "Auto", then Chinese, English, German,
// French and Italian. The id a selection writes (2052 for anything unlisted).
uint16_t LanguageIdOfSelection(int selection);

// Saves the choice for the next start: "Auto" (selection 0) removes the file
// at every place; a language is written at the first place that can be
// opened. True only when the reader, over the same places, now comes to the
// choice: no file at all for "Auto", else a first existing file that holds
// the chosen id.
bool SaveLanguageChoice(LanguageFileSystem& fs, std::span<const std::wstring> paths, int selection);

}  // namespace kestra
