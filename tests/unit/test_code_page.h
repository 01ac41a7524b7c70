// A named code page for the unit tests: what the system's ANSI code page is
// to the program. Natively through iconv; the same tests built for Windows
// convert through the system with the code page's number.
#pragma once

#include <stdexcept>
#include <string>

#include "presets/name_fields.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace kestra::test {

// Converts between UTF-16 and the byte encoding picked by number, through both CodePage overrides,
// so tests can run name-field code under either code page.
class TestCodePage final : public CodePage {
public:
    // 936 (GBK) or 65001 (UTF-8).
    explicit TestCodePage(unsigned number) : m_number(number) {}

    std::string ToAnsi(std::u16string_view text) const override {
#ifdef _WIN32
        // The cast relies on wchar_t being 16-bit on Windows, the same width as char16_t.
        const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
        const int length = static_cast<int>(text.size());
        // The first call, with a null buffer, returns the byte count that sizes the string. The
        // second call fills it. An empty input gives a size of 0 and an empty result.
        std::string out(static_cast<size_t>(WideCharToMultiByte(m_number, 0, wide, length, nullptr, 0, nullptr, nullptr)), '\0');
        WideCharToMultiByte(m_number, 0, wide, length, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
        return out;
#else
        // The UTF-16 view is handed to iconv as raw bytes, two per code unit, named as
        // little-endian.
        return Convert(Name(), "UTF-16LE", {reinterpret_cast<const char*>(text.data()), text.size() * 2});
#endif
    }
    std::u16string FromAnsi(std::string_view bytes) const override {
#ifdef _WIN32
        const int length = static_cast<int>(bytes.size());
        std::wstring out(static_cast<size_t>(MultiByteToWideChar(m_number, 0, bytes.data(), length, nullptr, 0)), L'\0');
        MultiByteToWideChar(m_number, 0, bytes.data(), length, out.data(), static_cast<int>(out.size()));
        return std::u16string(reinterpret_cast<const char16_t*>(out.data()), out.size());
#else
        const std::string wide = Convert("UTF-16LE", Name(), bytes);
        // Halving the byte count gives the number of 16-bit code units in the converted bytes.
        return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size() / 2);
#endif
    }

private:
#ifndef _WIN32
    // Any number other than 65001 is treated as CP936.
    const char* Name() const { return m_number == 65001 ? "UTF-8" : "CP936"; }

    // Converts the whole input in one iconv call. It throws when the pair isn't supported or when
    // the text can't be converted.
    static std::string Convert(const char* to, const char* from, std::string_view in) {
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert this pair");
        // The buffer allows four bytes per input byte plus four. A single call has to finish
        // within it, because running short makes iconv return -1 and this throws.
        std::string out(in.size() * 4 + 4, '\0');
        // iconv takes non-const char pointers, but it only reads the input.
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // The descriptor is closed before the result is checked, so the throw below doesn't leave
        // it open.
        iconv_close(cd);
        if (r == static_cast<size_t>(-1)) throw std::runtime_error("iconv: text outside the code page");
        // dstLeft counts the unused tail, so shrinking by it keeps only the converted bytes.
        out.resize(out.size() - dstLeft);
        return out;
    }
#endif

    unsigned m_number;
};

}  // namespace kestra::test
