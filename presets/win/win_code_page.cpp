/*
 * Converts names between UTF-16 and the system's ANSI code page through CString, and between
 * std::u16string and CString by reinterpreting buffers; SystemCodePage returns one static
 * WinCodePage built on first use.
 */
#include "presets/win/win_code_page.h"

namespace kestra {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

std::string WinCodePage::ToAnsi(std::u16string_view text) const
{
    return CString(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size())).ToAnsi();
}

std::u16string WinCodePage::FromAnsi(std::string_view bytes) const
{
    return ToU16(CString::FromAnsi(bytes.data(), static_cast<int>(bytes.size())));
}

const CodePage& SystemCodePage()
{
    static const WinCodePage codePage;
    return codePage;
}

std::u16string ToU16(const CString& text)
{
    // Copies by length rather than up to a terminator, so embedded null characters are kept.
    return std::u16string(reinterpret_cast<const char16_t*>(text.GetString()), static_cast<size_t>(text.GetLength()));
}

CString FromU16(const std::u16string& text)
{
    return CString(std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
}

}  // namespace kestra
