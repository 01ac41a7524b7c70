// The language file over three places: what the start-up reads, and what the
// Setup dialog's choice leaves there for the next start.
#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "presets/language_file.h"

namespace kestra {

namespace {

using Bytes = std::vector<uint8_t>;

// Three places in memory. A blocked place cannot be opened for writing (a
// missing or write-protected drive); a locked file exists but can be neither
// replaced nor removed; an unreadable one exists but cannot be opened.
struct MemoryPlaces final : LanguageFileSystem {
    // Files by path. Exists also reports unreadable paths, which ReadHead then refuses: a file
    // that is present but cannot be opened.
    std::map<std::wstring, Bytes> files;
    std::set<std::wstring> blocked, locked, unreadable;

    bool Exists(const std::wstring& path) const override { return files.count(path) || unreadable.count(path); }
    std::optional<Bytes> ReadHead(const std::wstring& path, size_t max) const override
    {
        const auto at = files.find(path);
        if (at == files.end() || unreadable.count(path)) return std::nullopt;
        // Returns at most max bytes from the start of the file, or the whole file when it is
        // shorter.
        return Bytes(at->second.begin(), at->second.begin() + static_cast<long>(std::min(max, at->second.size())));
    }
    bool Write(const std::wstring& path, const Bytes& bytes) override
    {
        // Blocked, locked and unreadable paths refuse writes; any other path is created or
        // replaced.
        if (blocked.count(path) || locked.count(path) || unreadable.count(path)) return false;
        files[path] = bytes;
        return true;
    }
    bool Remove(const std::wstring& path) override
    {
        // Removing fails when the path is locked or has no file.
        if (locked.count(path) || !files.count(path)) return false;
        files.erase(path);
        return true;
    }
};

// The search order: C:, then D:, then the working folder by its relative name.
const std::vector<std::wstring> PLACES = {L"C:\\DspLanguage.ini", L"D:\\DspLanguage.ini", L"DspLanguage.ini"};
const std::wstring& C = PLACES[0];
const std::wstring& D = PLACES[1];
const std::wstring& CWD = PLACES[2];

// Two bytes, low byte first, so 1033 (0x0409) gives 09 04.
Bytes Id(unsigned id) { return {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8)}; }

}  // namespace

TEST_CASE("each language choice writes its id, little-endian, at the first place that opens")
{
    struct Row {
        int selection;
        Bytes written;
        int nextIndex;
    };
    // Selections 1 to 5 write 2052, 1033, 1031, 1036 and 1040 and read back with a languageIndex
    // equal to the selection. Selection 6 is beyond the list and falls back to 2052 with index 1.
    const Row rows[] = {
        {1, {0x04, 0x08}, 1},  // 2052
        {2, {0x09, 0x04}, 2},  // 1033
        {3, {0x07, 0x04}, 3},  // 1031
        {4, {0x0C, 0x04}, 4},  // 1036
        {5, {0x10, 0x04}, 5},  // 1040
        {6, {0x04, 0x08}, 1},  // beyond the list: Chinese
    };
    for (const Row& r : rows) {
        CAPTURE(r.selection);
        MemoryPlaces fs;
        // C: already holds a file and so does the working folder. The choice replaces the file in
        // C:, never creates one in D:, and leaves the working folder's file as it was.
        fs.files[C] = Id(1033);
        fs.files[CWD] = Id(1040);
        CHECK(SaveLanguageChoice(fs, PLACES, r.selection));
        CHECK(fs.files[C] == r.written);
        CHECK_FALSE(fs.files.count(D));
        CHECK(fs.files[CWD] == Id(1040));
        // C: holds a file, so the system id 0x0409 passed here plays no part.
        const LanguageChoice next = ChooseUiLanguage(fs, PLACES, 0x0409);
        CHECK(next.langId == LanguageIdOfSelection(r.selection));
        CHECK(next.languageIndex == r.nextIndex);
    }
}

TEST_CASE("places that cannot be written: the next one takes it, and the message tells the truth")
{
    struct Row {
        const char* what;
        std::function<void(MemoryPlaces&)> arrange;
        int selection;
        bool saved;
        std::optional<Bytes> c, d, cwd;
    };
    // Worked: a locked C: holding 1040 with choice 3 writes 1031 to D:, but the next start reads
    // C: first and gets 1040, so the save reports false. If C: already held 1031, it reports true.
    // An unreadable C: likewise hides the write to D:.
    const Row rows[] = {
        {"C: blocked gives D:", [](MemoryPlaces& fs) { fs.blocked.insert(C); }, 3, true, std::nullopt, Id(1031),
         std::nullopt},
        {"C: and D: blocked give the working folder",
         [](MemoryPlaces& fs) { fs.blocked = {C, D}; }, 4, true, std::nullopt, std::nullopt, Id(1036)},
        {"nowhere to write", [](MemoryPlaces& fs) { fs.blocked = {C, D, CWD}; }, 2, false, std::nullopt,
         std::nullopt, std::nullopt},
        {"an unreplaceable file in C: still decides: not saved",
         [](MemoryPlaces& fs) { fs.files[C] = Id(1040); fs.locked.insert(C); }, 3, false, Id(1040), Id(1031),
         std::nullopt},
        {"an unreplaceable file in C: that already holds the choice",
         [](MemoryPlaces& fs) { fs.files[C] = Id(1031); fs.locked.insert(C); }, 3, true, Id(1031), Id(1031),
         std::nullopt},
        {"a C: file that cannot be read: the next start takes the system's",
         [](MemoryPlaces& fs) { fs.unreadable.insert(C); }, 3, false, std::nullopt, Id(1031), std::nullopt},
        {"Auto removes the files in C: and the working folder",
         [](MemoryPlaces& fs) { fs.files[C] = Id(1031); fs.files[CWD] = Id(1040); }, 0, true, std::nullopt,
         std::nullopt, std::nullopt},
        {"Auto removes a file in D: alone", [](MemoryPlaces& fs) { fs.files[D] = Id(1036); }, 0, true,
         std::nullopt, std::nullopt, std::nullopt},
        {"Auto with no file", [](MemoryPlaces&) {}, 0, true, std::nullopt, std::nullopt, std::nullopt},
        {"Auto with a locked file in the working folder: not saved",
         [](MemoryPlaces& fs) { fs.files[C] = Id(1031); fs.files[CWD] = Id(1040); fs.locked.insert(CWD); }, 0, false,
         std::nullopt, std::nullopt, Id(1040)},
    };
    for (const Row& r : rows) {
        CAPTURE(r.what);
        MemoryPlaces fs;
        r.arrange(fs);
        CHECK(SaveLanguageChoice(fs, PLACES, r.selection) == r.saved);
        // Gives each place as nullopt when it has no file, or as its bytes, to match the row's
        // expectations.
        const auto at = [&](const std::wstring& p) {
            return fs.files.count(p) ? std::optional<Bytes>(fs.files[p]) : std::nullopt;
        };
        CHECK(at(C) == r.c);
        CHECK(at(D) == r.d);
        CHECK(at(CWD) == r.cwd);
        // What was reported is what the next start finds.
        const LanguageChoice next = ChooseUiLanguage(fs, PLACES, 0x0407);
        // For Auto, true must mean the next start finds no file and uses index 0. For a language,
        // true must mean the id read back matches and its index is nonzero.
        if (r.selection == 0) {
            CHECK((next.languageIndex == 0) == r.saved);
        } else {
            CHECK((next.langId == LanguageIdOfSelection(r.selection) && next.languageIndex != 0) == r.saved);
        }
    }
}

TEST_CASE("the reader: only the first existing file counts")
{
    MemoryPlaces fs;
    fs.files[D] = Bytes{0x0C};  // one byte: the low byte only
    fs.files[CWD] = Id(1040);
    // C: has no file, so D: is read and its single byte gives 0x000C with index 1; the working
    // folder's 1040 is never consulted.
    CHECK(ChooseUiLanguage(fs, PLACES, 0x0410).langId == 0x000C);
    CHECK(ChooseUiLanguage(fs, PLACES, 0x0410).languageIndex == 1);
    // The unreadable C: now exists and comes first, so the files in D: and the working folder are
    // skipped. The system id 0x0410 (1040) is used, with index 0.
    fs.unreadable.insert(C);
    CHECK(ChooseUiLanguage(fs, PLACES, 0x0410).langId == 1040);
    CHECK(ChooseUiLanguage(fs, PLACES, 0x0410).languageIndex == 0);
    // A variant of a listed language maps to that language's id, for example 0x0807 to 1031 and
    // 0x0810 to 1040. An unlisted one, such as 0x0411, gets 1033.
    CHECK(LanguageForSystem(0x0804) == 2052);
    CHECK(LanguageForSystem(0x0807) == 1031);
    CHECK(LanguageForSystem(0x040C) == 1036);
    CHECK(LanguageForSystem(0x0810) == 1040);
    CHECK(LanguageForSystem(0x0411) == 1033);
}

}  // namespace kestra
