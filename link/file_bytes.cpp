/*
 * Reads, writes and stamps files named by UTF-8 paths. On Windows the path is converted to UTF-16
 * for _wfopen; elsewhere its bytes go to fopen unchanged. A read stops at a byte limit. A write
 * goes to a sibling temporary file, which replaces the target by rename only after a complete
 * write and close, and is removed otherwise.
 */
#include "link/file_bytes.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "link/file_calls.h"

namespace kestra {

// A malformed sequence gives one U+FFFD and the scan resumes at the next byte. Worked example: C3
// A9 has extra 1, so cp = (0x03<<6)|0x29 = 0xE9. U+1F600 becomes 0xF600 after the subtraction,
// giving D83D DE00. C0 80 decodes to 0, which is below 0x80 and so is rejected as overlong.
std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const unsigned lead = byte(i);
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < least[extra > 0 ? extra : 0] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
        if (!ok) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::FILE* Open(const std::string& utf8Path, bool write) {
#ifdef _WIN32
    const std::u16string name = Utf8ToUtf16(utf8Path);
    return _wfopen(reinterpret_cast<const wchar_t*>(name.c_str()), write ? L"wb" : L"rb");
#else
    return std::fopen(utf8Path.c_str(), write ? "wb" : "rb");
#endif
}

}  // namespace

// An empty path, a failed open or a read error gives nullopt, while an empty file gives an empty
// vector. Content past maxBytes is left unread, so a result of exactly maxBytes does not show
// whether the file was longer.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& utf8Path, size_t maxBytes) {
    if (utf8Path.empty()) return std::nullopt;
    const std::unique_ptr<std::FILE, FileCloser> file(Open(utf8Path, false));
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    while (bytes.size() < maxBytes) {
        const size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
        const size_t n = std::fread(buffer, 1, want, file.get());
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (n < want) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

// The temporary file sits beside the target, under the same name with a fixed suffix.
std::string TemporaryFileFor(const std::string& utf8Path) { return utf8Path + ".kestra-tmp"; }

bool WriteFileBytes(const std::string& utf8Path, std::span<const uint8_t> bytes) {
    if (utf8Path.empty()) return false;
    const std::string temporary = TemporaryFileFor(utf8Path);
    std::FILE* file = Open(temporary, true);
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    // The target is replaced only when every byte was written and the close succeeded. In every
    // other case, it keeps its old content.
    if (written && closed && file_calls::RenameReplacing(temporary, utf8Path)) return true;
    file_calls::Remove(temporary);
    return false;
}

std::optional<FileStamp> StampFile(const std::string& utf8Path) {
    FileStamp stamp;
    if (utf8Path.empty() || !file_calls::SizeAndWriteTime(utf8Path, stamp.size, stamp.writeTime)) return std::nullopt;
    return stamp;
}

}  // namespace kestra
