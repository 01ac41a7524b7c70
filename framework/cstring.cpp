/*
 * Implements CString's conversions, searches, edits, printf-style formatting and string-table
 * loading, all over its single std::wstring. Index arguments are clamped or rejected instead of
 * throwing. ANSI conversion goes through the system code page in two passes: measure first, then
 * convert. Formatting also measures the output before writing it. LoadString uses the framework's
 * language-aware loader, so text follows the current resource language.
 */
#include "framework/cstring.h"

#include "framework/resources.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

CString::CString(const char* ansi, int length) : m_text(FromAnsi(ansi, length).m_text) {}

CString CString::FromAnsi(const char* ansi, int length)
{
    // A null pointer or zero length gives an empty string.
    if (!ansi || length == 0) return CString();
    // The first call only measures. With length -1 the count includes the converted terminator.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi, length, nullptr, 0);
    if (n <= 0) return CString();
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi, length, out.data(), n);
    // For example, "ab" with length -1 converts three characters, the last of them the NUL.
    // Popping it leaves two.
    if (length < 0 && !out.empty()) out.pop_back();  // the converted terminator
    return CString(std::move(out));
}

std::string CString::ToAnsi() const
{
    if (m_text.empty()) return {};
    const int wide = GetLength();
    // The length is passed explicitly, so no terminator is counted and out holds exactly n bytes.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, m_text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, m_text.data(), wide, out.data(), n, nullptr, nullptr);
    return out;
}

int CString::Compare(const wchar_t* s) const noexcept
{
    return std::wcscmp(m_text.c_str(), s ? s : L"");
}

int CString::CompareNoCase(const wchar_t* s) const noexcept
{
    // An ordinal, case-insensitive comparison that uses no locale rules. Its CSTR_ result is
    // mapped to -1, 0 or 1.
    const int r = ::CompareStringOrdinal(m_text.c_str(), -1, s ? s : L"", -1, TRUE);
    return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

CString CString::Left(int n) const
{
    return CString(m_text.substr(0, static_cast<size_t>(std::clamp(n, 0, GetLength()))));
}

CString CString::Right(int n) const
{
    const int k = std::clamp(n, 0, GetLength());
    // For example, "hello".Right(3) gives k = 3 and substr(2), which is "llo". An n beyond the
    // length returns the whole text.
    return CString(m_text.substr(static_cast<size_t>(GetLength() - k)));
}

CString CString::Mid(int first, int n) const
{
    const int start = std::clamp(first, 0, GetLength());
    // For example, "hello".Mid(1, 10) gives start 1 and count min(10, 4) = 4, which is "ello". A
    // negative n takes the rest of the text.
    const int count = n < 0 ? GetLength() - start : std::min(n, GetLength() - start);
    return CString(m_text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

int CString::Find(wchar_t ch, int start) const noexcept
{
    // A start equal to the length is accepted and simply finds nothing.
    if (start < 0 || start > GetLength()) return -1;
    const size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* sub, int start) const noexcept
{
    if (!sub || start < 0 || start > GetLength()) return -1;
    const size_t at = m_text.find(sub, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const noexcept
{
    const size_t at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(const wchar_t* from, const wchar_t* to)
{
    if (!from || !*from) return 0;
    const std::wstring_view f(from);
    const std::wstring t(to ? to : L"");
    int count = 0;
    // The search resumes just past the inserted text, so a replacement that contains from is not
    // rescanned. For example, replacing "a" with "ab" in "aa": the first match at 0 gives "aba",
    // the next search starts at 2 and gives "abab", and the count is 2.
    for (size_t at = m_text.find(f); at != std::wstring::npos; at = m_text.find(f, at + t.size())) {
        m_text.replace(at, f.size(), t);
        ++count;
    }
    return count;
}

int CString::Remove(wchar_t ch)
{
    const size_t before = m_text.size();
    // std::erase removes every occurrence; the size difference is the number removed.
    std::erase(m_text, ch);
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, const wchar_t* s)
{
    // The index is clamped, so a position past the end appends. Returns the new length.
    m_text.insert(static_cast<size_t>(std::clamp(index, 0, GetLength())), s ? s : L"");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // An out-of-range index or a non-positive count changes nothing. A count reaching past the end
    // is cut short by std::wstring::erase.
    if (index >= 0 && index < GetLength() && count > 0) m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::MakeUpper()
{
    // Converts in place using the system's case mapping; the length is unchanged.
    if (!m_text.empty()) ::CharUpperBuffW(m_text.data(), static_cast<DWORD>(m_text.size()));
    return *this;
}

CString& CString::MakeLower()
{
    if (!m_text.empty()) ::CharLowerBuffW(m_text.data(), static_cast<DWORD>(m_text.size()));
    return *this;
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_text.size() && std::iswspace(m_text[i])) ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_text.empty() && std::iswspace(m_text.back())) m_text.pop_back();
    return *this;
}

// Trims the right side first, then the left.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

void CString::FormatV(const wchar_t* format, va_list args)
{
    m_text.clear();
    if (!format) return;
    va_list measure;
    // The measuring call consumes a va_list, so it works on a copy and the original stays usable
    // for the real write.
    va_copy(measure, args);
    // Returns the length without the terminator. For example, L"%d" with 42 gives 2, so the buffer
    // holds 3.
    const int n = ::_vscwprintf(format, measure);
    va_end(measure);
    // A zero or error result leaves the text empty.
    if (n <= 0) return;
    std::vector<wchar_t> buffer(static_cast<size_t>(n) + 1);
    ::_vsnwprintf(buffer.data(), buffer.size(), format, args);
    // Forces termination in case the write stopped short.
    buffer.back() = L'\0';
    m_text.assign(buffer.data(), static_cast<size_t>(n));
}

void CString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::Format(UINT formatId, ...)
{
    CString format;
    // A failed load leaves format empty, and FormatV then produces empty text.
    format.LoadString(formatId);
    va_list args;
    va_start(args, formatId);
    FormatV(format.GetString(), args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...)
{
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    // Formats into a separate string, so the existing text is kept and the new text is appended.
    m_text += more.m_text;
}

wchar_t* CString::GetBuffer(int minLength)
{
    // Only grows the string, keeping the existing text; std::wstring always keeps room for the
    // terminator.
    if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

wchar_t* CString::GetBufferSetLength(int length)
{
    // Sets the exact length; a negative length is treated as zero.
    m_text.resize(static_cast<size_t>(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        // Length -1 takes the text up to the first NUL, as a Windows API writes it into the
        // buffer.
        m_text.resize(std::wcslen(m_text.c_str()));
    } else {
        // An explicit length can only shorten the text, never lengthen it.
        m_text.resize(std::min(static_cast<size_t>(newLength), m_text.size()));
    }
}

BOOL CString::LoadString(UINT id)
{
    // Uses the current resource module and resource language.
    return LoadString(AfxGetResourceHandle(), id, AfxGetResourceLanguage());
}

BOOL CString::LoadString(HINSTANCE instance, UINT id, WORD languageId)
{
    std::wstring text;
    // On failure the text is left unchanged and FALSE is returned.
    if (!kestra::fw::LoadStringInLanguage(instance, id, languageId, text)) return FALSE;
    m_text = std::move(text);
    return TRUE;
}
