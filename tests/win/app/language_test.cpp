// The language file: its three places in order, what a file may hold, and
// the system language when no file decides.
#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/language.h"

namespace fs = std::filesystem;
using kestra::ChooseUiLanguage;
using kestra::LanguageChoice;

namespace {

// Three folders standing for C:\, D:\ and the working folder.
struct LanguageFolders {
    // A folder of its own under the temporary folder, named with the process id, so that two test
    // processes never share files; the destructor removes it whole.
    fs::path root;
    // The three file paths in the order they are searched: 0 stands for C:, 1 for D: and 2 for the
    // working folder, each named DspLanguage.ini.
    std::vector<std::wstring> paths;

    LanguageFolders()
    {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        root = fs::path(temp) / ("kestra-lang-" + std::to_string(::GetCurrentProcessId()));
        for (const char* name : {"c", "d", "cwd"}) {
            // Only the folders are made: a place stays without a file until Write or Block puts
            // one there.
            fs::create_directories(root / name);
            paths.push_back((root / name / "DspLanguage.ini").wstring());
        }
    }
    ~LanguageFolders()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(root, ec);
    }
    void Write(size_t place, std::vector<unsigned char> bytes) const
    {
        // Binary, so the bytes reach the file exactly as given, with no line-end translation.
        std::ofstream out(fs::path(paths[place]), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Exists, but cannot be opened as a file.
    void Block(size_t place) const { fs::create_directories(paths[place]); }
};

// Two bytes, low byte first: 1040 is 0x0410 and gives {0x10, 0x04}.
std::vector<unsigned char> Id(unsigned id) { return {static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8)}; }

}  // namespace

TEST_CASE("the first language file that exists decides, whatever the later ones hold")
{
    struct Case {
        const char* what;
        std::optional<std::vector<unsigned char>> c, d, cwd;
        bool blockC = false;
        unsigned langId;
        int index;
    };
    // The expected indexes: 5 for 1040, 4 for 1036, 3 for 1031, 2 for 1033 and 1 for 2052, for any
    // other id read from a file, and for 0. Index 0 comes only when no file decides. The three
    // bytes {0x0C, 0x04, 0xFF} read as 0x040C, which is 1036.
    const Case cases[] = {
        {"C: before D:", Id(1040), Id(1031), std::nullopt, false, 1040, 5},
        {"D: when C: has none", std::nullopt, Id(1036), Id(1040), false, 1036, 4},
        {"the working folder last", std::nullopt, std::nullopt, Id(1031), false, 1031, 3},
        {"English", Id(1033), std::nullopt, std::nullopt, false, 1033, 2},
        {"Chinese", Id(2052), std::nullopt, std::nullopt, false, 2052, 1},
        {"an id without resources is kept", Id(1041), std::nullopt, std::nullopt, false, 1041, 1},
        {"one byte sets the low byte only", std::vector<unsigned char>{0x09}, std::nullopt, std::nullopt, false, 0x0009, 1},
        {"an empty file reads as 0", std::vector<unsigned char>{}, Id(1031), std::nullopt, false, 0, 1},
        {"bytes beyond the second are ignored", std::vector<unsigned char>{0x0C, 0x04, 0xFF}, std::nullopt,
         std::nullopt, false, 1036, 4},
        {"an unreadable first file means the system's, not the next file", std::nullopt, Id(1031), Id(1040), true,
         1033, 0},
        {"no file at all", std::nullopt, std::nullopt, std::nullopt, false, 1033, 0},
    };
    // Fresh folders for each case, so no file is left over from the case before.
    for (const Case& c : cases) {
        CAPTURE(c.what);
        LanguageFolders folders;
        if (c.c) folders.Write(0, *c.c);
        if (c.blockC) folders.Block(0);
        if (c.d) folders.Write(1, *c.d);
        if (c.cwd) folders.Write(2, *c.cwd);
        // The system language passed is 0x0409, so the cases where no file decides expect 1033
        // with index 0.
        const LanguageChoice choice = ChooseUiLanguage(folders.paths, 0x0409);
        CHECK(choice.langId == c.langId);
        CHECK(choice.languageIndex == c.index);
    }
}

TEST_CASE("without a language file the system's primary language picks one of ours")
{
    struct Case {
        unsigned system;
        unsigned langId;
    };
    // The primary language is the low ten bits of the id: 0x0804 and 0x0404 both have 0x04 and so
    // both give 2052.
    const Case cases[] = {
        {0x0804, 2052},  // Simplified Chinese
        {0x0404, 2052},  // Traditional Chinese: the same primary language
        {0x0407, 1031}, {0x0807, 1031},  // German, Swiss German
        {0x040C, 1036}, {0x0410, 1040},
        {0x0C0A, 1033},  // Spanish
        {0x0411, 1033},  // Japanese
        {0x0409, 1033},
    };
    // Nothing is ever written here, so one set of empty folders serves every case.
    LanguageFolders none;
    for (const Case& c : cases) {
        CAPTURE(c.system);
        const LanguageChoice choice = ChooseUiLanguage(none.paths, static_cast<uint16_t>(c.system));
        CHECK(choice.langId == c.langId);
        // Index 0 holds even when the system's language maps to one of ours.
        CHECK(choice.languageIndex == 0);
    }
}
