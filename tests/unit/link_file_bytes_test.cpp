// Files replaced whole, where the program runs: this program runs natively
// and, built for Windows, under wine64, where an existing target is what
// the C library's rename refuses.
#include <doctest/doctest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "link/file_bytes.h"
#include "tests/temp_path.h"

namespace kestra {

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::filesystem::path FsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

}  // namespace

TEST_CASE("link file bytes: a file written again is replaced whole; a target that refuses keeps its bytes") {
    // A name outside every ANSI code page reaches the wide-character calls.
    const std::filesystem::path path = test::UniqueTempPath("") += std::filesystem::path(u8"备份 ü.ini");
    const std::string name = test::Utf8Path(path);
    const std::filesystem::path temporary = FsPath(TemporaryFileFor(name));
    const auto first = Bytes("first version, the longer of the two\r\n");
    const auto second = Bytes("second\r\n");

    CHECK_FALSE(StampFile(name));
    REQUIRE(WriteFileBytes(name, first));
    // Over an existing file, with fewer bytes: nothing of the first is left.
    REQUIRE(WriteFileBytes(name, second));
    CHECK(ReadFileBytes(name) == second);
    REQUIRE(StampFile(name));
    CHECK(StampFile(name)->size == second.size());
    CHECK_FALSE(std::filesystem::exists(temporary));

#ifdef _WIN32
    // A read-only file is not replaced on Windows (on POSIX the folder, not
    // the file, decides): the write fails whole.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    CHECK_FALSE(WriteFileBytes(name, first));
    CHECK(ReadFileBytes(name) == second);
    CHECK_FALSE(std::filesystem::exists(temporary));
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
#endif
    std::filesystem::remove(path);
    CHECK_FALSE(StampFile(name));
}

}  // namespace kestra
