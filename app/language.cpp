/*
 * Connects the program's language choice to the real Windows file system. A small adaptor answers
 * the existence, read, write and delete questions with Win32 file calls. The overloads hand it,
 * with either the given paths or the three usual ones, to the file-system-neutral ChooseUiLanguage
 * and SaveLanguageChoice.
 */
#include "app/language.h"

#include <windows.h>

namespace kestra {

namespace {

struct RealFileSystem final : LanguageFileSystem {
    bool Exists(const std::wstring& path) const override
    {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Gives nullopt only when the file cannot be opened; a failed read yields an empty vector, and
    // a short file yields only the bytes it holds.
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
    // CREATE_ALWAYS replaces any existing file. Success needs every byte written, not just a
    // successful call.
    bool Write(const std::wstring& path, const std::vector<uint8_t>& bytes) override
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return ok && written == bytes.size();
    }
    bool Remove(const std::wstring& path) override { return DeleteFileW(path.c_str()) != FALSE; }
};

std::span<const std::wstring> UsualPaths()
{
    // Built once, on the first call; the span points at this static array, so it stays valid after
    // the return.
    static const std::wstring paths[] = {LANGUAGE_FILE_PATHS[0], LANGUAGE_FILE_PATHS[1], LANGUAGE_FILE_PATHS[2]};
    return paths;
}

}  // namespace

LanguageChoice ChooseUiLanguage(std::span<const std::wstring> paths, uint16_t systemLangId)
{
    // The temporary adaptor lives until the whole call returns.
    return ChooseUiLanguage(RealFileSystem{}, paths, systemLangId);
}

LanguageChoice ChooseUiLanguage(uint16_t systemLangId) { return ChooseUiLanguage(UsualPaths(), systemLangId); }

bool SaveLanguageChoice(std::span<const std::wstring> paths, int selection)
{
    RealFileSystem fs;
    return SaveLanguageChoice(fs, paths, selection);
}

bool SaveLanguageChoice(int selection) { return SaveLanguageChoice(UsualPaths(), selection); }

}  // namespace kestra
