// CString: the program's UTF-16 text type for everything that meets a window.
// A value type over std::wstring; converts implicitly to LPCWSTR for the API.
// Pass it to Format's "..." as str.GetString(): a class object cannot travel
// through C varargs.
#pragma once
#include <windows.h>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const wchar_t* text) : m_text(text ? text : L"") {}
    CString(const wchar_t* text, int length) : m_text(text ? text : L"", text && length > 0 ? length : 0) {}
    CString(std::wstring text) : m_text(std::move(text)) {}
    CString(std::wstring_view text) : m_text(text) {}
    CString(wchar_t ch, int repeat = 1) : m_text(repeat > 0 ? repeat : 0, ch) {}
    // Narrow text is in the system ANSI code page, as the processor stores names.
    explicit CString(const char* ansi, int length = -1);

    int GetLength() const noexcept { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const noexcept { return m_text.empty(); }
    void Empty() noexcept { m_text.clear(); }
    const wchar_t* GetString() const noexcept { return m_text.c_str(); }
    operator const wchar_t*() const noexcept { return m_text.c_str(); }
    const std::wstring& str() const noexcept { return m_text; }

    wchar_t GetAt(int i) const { return m_text.at(static_cast<size_t>(i)); }
    void SetAt(int i, wchar_t ch) { m_text.at(static_cast<size_t>(i)) = ch; }
    wchar_t operator[](int i) const { return GetAt(i); }

    CString& operator=(const wchar_t* text) { m_text = text ? text : L""; return *this; }
    CString& operator+=(const CString& s) { m_text += s.m_text; return *this; }
    CString& operator+=(const wchar_t* s) { if (s) m_text += s; return *this; }
    CString& operator+=(wchar_t ch) { m_text += ch; return *this; }
    void Append(const wchar_t* s, int n) { if (s && n > 0) m_text.append(s, static_cast<size_t>(n)); }
    void AppendChar(wchar_t ch) { m_text += ch; }

    int Compare(const wchar_t* s) const noexcept;
    int CompareNoCase(const wchar_t* s) const noexcept;

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first, int n = -1) const;
    int Find(wchar_t ch, int start = 0) const noexcept;
    int Find(const wchar_t* sub, int start = 0) const noexcept;
    int ReverseFind(wchar_t ch) const noexcept;
    int Replace(const wchar_t* from, const wchar_t* to);
    int Remove(wchar_t ch);
    int Insert(int index, const wchar_t* s);
    int Delete(int index, int count = 1);
    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();

    // printf-style with the Windows meaning of the conversions: %s is wide text.
    void Format(const wchar_t* format, ...);
    void AppendFormat(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    // Loads the format from the string table (current resource language).
    void Format(UINT formatId, ...);

    // A writable buffer of at least minLength characters (plus the terminator);
    // ReleaseBuffer(-1) takes the length up to the first NUL.
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // String table: the current resource language, or an explicit one. Both
    // fall back to the system's own choice when the language has no table.
    BOOL LoadString(UINT id);
    BOOL LoadString(HINSTANCE instance, UINT id, WORD languageId);

    static CString FromAnsi(const char* ansi, int length = -1);
    std::string ToAnsi() const;

    friend bool operator==(const CString& a, const CString& b) noexcept { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) noexcept { return a.Compare(b) == 0; }
    friend bool operator<(const CString& a, const CString& b) noexcept { return a.m_text < b.m_text; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const wchar_t* b) { CString r(a); r += b; return r; }
    friend CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, wchar_t b) { CString r(a); r += b; return r; }

private:
    std::wstring m_text;
};
