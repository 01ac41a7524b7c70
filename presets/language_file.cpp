#include "presets/language_file.h"

namespace kestra {

namespace {

// Primary language ids of the system's language id (its low ten bits).
constexpr uint16_t PRIMARY_CHINESE = 0x04;
constexpr uint16_t PRIMARY_GERMAN = 0x07;
constexpr uint16_t PRIMARY_FRENCH = 0x0C;
constexpr uint16_t PRIMARY_ITALIAN = 0x10;

constexpr uint16_t LANG_ID_CHINESE = 2052;
constexpr uint16_t LANG_ID_ENGLISH = 1033;
constexpr uint16_t LANG_ID_GERMAN = 1031;
constexpr uint16_t LANG_ID_FRENCH = 1036;
constexpr uint16_t LANG_ID_ITALIAN = 1040;

int IndexOfFileLanguage(uint16_t id)
{
    switch (id) {
    case LANG_ID_ENGLISH: return 2;
    case LANG_ID_GERMAN: return 3;
    case LANG_ID_FRENCH: return 4;
    case LANG_ID_ITALIAN: return 5;
    default: return 1;
    }
}

// What the first existing file says: nothing when no file exists, a null id
// when that file cannot be read.
struct FirstFile {
    bool exists = false;
    std::optional<uint16_t> langId;
};

FirstFile ReadFirstFile(const LanguageFileSystem& fs, std::span<const std::wstring> paths)
{
    for (const std::wstring& path : paths) {
        if (!fs.Exists(path))
            continue;
        FirstFile first{true, std::nullopt};
        if (auto bytes = fs.ReadHead(path, 2)) {
            // Little-endian, byte by byte, so a one-byte file sets only the low byte.
            uint16_t id = 0;
            for (size_t i = 0; i < bytes->size() && i < 2; ++i)
                id = static_cast<uint16_t>(id | ((*bytes)[i] << (8 * i)));
            first.langId = id;
        }
        return first;
    }
    return {};
}

}  // namespace

uint16_t LanguageForSystem(uint16_t systemLangId)
{
    switch (systemLangId & 0x3FF) {
    case PRIMARY_CHINESE: return LANG_ID_CHINESE;
    case PRIMARY_GERMAN: return LANG_ID_GERMAN;
    case PRIMARY_FRENCH: return LANG_ID_FRENCH;
    case PRIMARY_ITALIAN: return LANG_ID_ITALIAN;
    default: return LANG_ID_ENGLISH;
    }
}

LanguageChoice ChooseUiLanguage(const LanguageFileSystem& fs, std::span<const std::wstring> paths,
                                uint16_t systemLangId)
{
    const FirstFile first = ReadFirstFile(fs, paths);
    if (first.langId)
        return {*first.langId, IndexOfFileLanguage(*first.langId)};
    return {LanguageForSystem(systemLangId), 0};
}

uint16_t LanguageIdOfSelection(int selection)
{
    switch (selection) {
    case 2: return LANG_ID_ENGLISH;
    case 3: return LANG_ID_GERMAN;
    case 4: return LANG_ID_FRENCH;
    case 5: return LANG_ID_ITALIAN;
    default: return LANG_ID_CHINESE;
    }
}

bool SaveLanguageChoice(LanguageFileSystem& fs, std::span<const std::wstring> paths, int selection)
{
    if (selection == 0) {
        // Removing only the first file would hand the next start to the one
        // behind it: "Auto" means no file at any place.
        for (const std::wstring& path : paths)
            if (fs.Exists(path))
                fs.Remove(path);
        return !ReadFirstFile(fs, paths).exists;
    }
    const uint16_t id = LanguageIdOfSelection(selection);
    const std::vector<uint8_t> bytes = {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8)};
    for (const std::wstring& path : paths)
        if (fs.Write(path, bytes))
            break;
    // A file in an earlier place that could not be replaced still decides.
    return ReadFirstFile(fs, paths).langId == id;
}

}  // namespace kestra
