/*
 * Finds and reads resources from a replaceable module and language, both held in atomics; the
 * handle defaults to the executable. FindResourceInLanguage tries the requested language and then
 * the default lookup. LoadResourceBytes and LoadStringInLanguage build on it. The dialog helpers
 * locate a template's font point size and rewrite it, either to a fixed size or scaled from the
 * system DPI to a target DPI.
 */
#include "framework/resources.h"

#include <atomic>

namespace {
// Null means the executable's own module; see AfxGetResourceHandle.
std::atomic<HINSTANCE> g_resourceHandle{nullptr};
std::atomic<LANGID> g_resourceLanguage{0};
}  // namespace

HINSTANCE AfxGetInstanceHandle() noexcept { return ::GetModuleHandleW(nullptr); }

HINSTANCE AfxGetResourceHandle() noexcept
{
    HINSTANCE h = g_resourceHandle.load();
    return h ? h : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE instance) noexcept { g_resourceHandle = instance; }
void AfxSetResourceLanguage(LANGID language) noexcept { g_resourceLanguage = language; }
LANGID AfxGetResourceLanguage() noexcept { return g_resourceLanguage.load(); }

namespace kestra::fw {

HRSRC FindResourceInLanguage(HINSTANCE instance, LPCWSTR type, LPCWSTR name, LANGID language) noexcept
{
    if (!instance) instance = AfxGetResourceHandle();
    HRSRC found = nullptr;
    // Language 0 skips the language-specific search. FindResourceW takes name before type, unlike
    // FindResourceExW.
    if (language != 0) found = ::FindResourceExW(instance, type, name, language);
    if (!found) found = ::FindResourceW(instance, name, type);
    return found;
}

const void* LoadResourceBytes(HINSTANCE instance, LPCWSTR type, LPCWSTR name, LANGID language, DWORD* size) noexcept
{
    if (!instance) instance = AfxGetResourceHandle();
    HRSRC found = FindResourceInLanguage(instance, type, name, language);
    if (!found) return nullptr;
    HGLOBAL loaded = ::LoadResource(instance, found);
    if (!loaded) return nullptr;
    if (size) *size = ::SizeofResource(instance, found);
    // The pointer refers to the module's resource data and stays valid while the module is loaded.
    return ::LockResource(loaded);
}

bool LoadStringInLanguage(HINSTANCE instance, UINT id, LANGID language, std::wstring& text)
{
    // A string table block holds 16 strings, each a length word and that many
    // UTF-16 units; a missing string is a zero length.
    DWORD size = 0;
    // For id 37, the block is (37 >> 4) + 1 = 3, and five entries (37 & 15) are skipped before the
    // wanted one.
    const auto* block = static_cast<const WCHAR*>(
        LoadResourceBytes(instance, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), language, &size));
    if (!block) return false;
    const WCHAR* const end = block + size / sizeof(WCHAR);
    const WCHAR* p = block;
    for (UINT i = 0; i < (id & 15); ++i) {
        if (p >= end) return false;
        // Each step passes the length word and that many units; the bound check before it stops a
        // walk past the block.
        p += 1 + *p;
    }
    // A zero length counts as missing, and a length that would run past the block is rejected.
    if (p >= end || *p == 0 || p + 1 + *p > end) return false;
    text.assign(p + 1, *p);
    return true;
}

namespace {

// Skips a sz_Or_Ord field; the offset after it, or size when it runs past the end.
size_t SkipSzOrOrd(const BYTE* t, DWORD size, size_t at) noexcept
{
    // Too few bytes returns size, which makes the caller's final bound check fail.
    if (at + 2 > size) return size;
    const WORD first = static_cast<WORD>(t[at] | (t[at + 1] << 8));
    // A zero word means no value (2 bytes), 0xFFFF means an ordinal word follows (4 bytes), and
    // anything else starts a NUL-terminated UTF-16 string.
    if (first == 0) return at + 2;
    if (first == 0xFFFF) return at + 4;
    for (; at + 2 <= size; at += 2)
        if (t[at] == 0 && t[at + 1] == 0) return at + 2;
    return size;
}

}  // namespace

namespace detail {

size_t DialogTemplateFontOffset(const BYTE* t, DWORD size) noexcept
{
    // 0 means no font field. 18 bytes is the fixed DLGTEMPLATE header, and 26 is the fixed part of
    // DLGTEMPLATEEX.
    if (size < 18) return 0;
    // An extended template carries 0xFFFF in its signature word at bytes 2-3.
    const bool extended = t[2] == 0xFF && t[3] == 0xFF;
    // DLGTEMPLATEEX: version, signature, help id, extended style, style...;
    // DLGTEMPLATE: style first.
    const size_t styleAt = extended ? 12 : 0;
    const DWORD style = static_cast<DWORD>(t[styleAt] | (t[styleAt + 1] << 8) | (t[styleAt + 2] << 16) |
                                           (static_cast<DWORD>(t[styleAt + 3]) << 24));
    if (!(style & DS_SETFONT)) return 0;
    size_t at = extended ? 26 : 18;
    at = SkipSzOrOrd(t, size, at);  // menu
    at = SkipSzOrOrd(t, size, at);  // class
    at = SkipSzOrOrd(t, size, at);  // title
    // The offset is that of the point size word; it is returned only if that word lies inside the
    // template.
    return at + 2 <= size ? at : 0;
}

}  // namespace detail

std::vector<BYTE> DialogTemplateWithPointSize(const void* dialogTemplate, DWORD size, WORD pointSize)
{
    // Every point size is replaced by the same fixed value.
    return DialogTemplateWithPointSize(dialogTemplate, size, [pointSize](WORD) { return pointSize; });
}

std::vector<BYTE> DialogTemplateForDpi(HINSTANCE instance, UINT id, LANGID language, int dpi)
{
    DWORD size = 0;
    const void* t = LoadResourceBytes(instance, RT_DIALOG, MAKEINTRESOURCEW(id), language, &size);
    HDC screen = ::GetDC(nullptr);
    // Without a screen DC, 96 is taken as the system DPI.
    const int systemDpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    // A missing template yields an empty vector.
    if (!t || systemDpi <= 0) return {};
    // A 9 point font at dpi 144 with system DPI 96 becomes 9 * 144 / 96 = 13, because integer
    // division drops the half.
    return DialogTemplateWithPointSize(
        t, size, [dpi, systemDpi](WORD points) { return static_cast<WORD>(points * dpi / systemDpi); });
}

}  // namespace kestra::fw
