// Resources by explicit language. The thread UI language does not steer the
// resource lookup everywhere (it does nothing under Wine), so the program
// names the language itself: strings and dialog templates are found with
// FindResourceExW in that language, falling back to the system's own choice
// when the module has no resource of that language.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

HINSTANCE AfxGetInstanceHandle() noexcept;
HINSTANCE AfxGetResourceHandle() noexcept;
void AfxSetResourceHandle(HINSTANCE instance) noexcept;
// The interface language of every later string and template load; 0 = let
// the system choose.
void AfxSetResourceLanguage(LANGID language) noexcept;
LANGID AfxGetResourceLanguage() noexcept;

namespace kestra::fw {

HRSRC FindResourceInLanguage(HINSTANCE instance, LPCWSTR type, LPCWSTR name, LANGID language) noexcept;
// The bytes of a resource (valid for the life of the module), or null.
const void* LoadResourceBytes(HINSTANCE instance, LPCWSTR type, LPCWSTR name, LANGID language, DWORD* size = nullptr) noexcept;
// False when the id has no text (absent or empty) in the chosen table.
bool LoadStringInLanguage(HINSTANCE instance, UINT id, LANGID language, std::wstring& text);
// A copy of a dialog template (either form) whose font has pointSize(old
// point size) points: dialog units, and so the template's own places and
// sizes, then scale as on a screen of another DPI. A template without a font
// of its own is copied unchanged.
template <class F>
std::vector<BYTE> DialogTemplateWithPointSize(const void* dialogTemplate, DWORD size, F pointSize);
std::vector<BYTE> DialogTemplateWithPointSize(const void* dialogTemplate, DWORD size, WORD pointSize);
// Dialog template `id` as it would lay out on a screen of `dpi` dots per inch
// while this one has its own: its font scaled by dpi over the screen's DPI.
// Empty when the template is missing.
std::vector<BYTE> DialogTemplateForDpi(HINSTANCE instance, UINT id, LANGID language, int dpi);

namespace detail {
// Offset of the font's point size in a template, or 0 when it has no font.
size_t DialogTemplateFontOffset(const BYTE* t, DWORD size) noexcept;
}

template <class F>
std::vector<BYTE> DialogTemplateWithPointSize(const void* dialogTemplate, DWORD size, F pointSize)
{
    const auto* t = static_cast<const BYTE*>(dialogTemplate);
    std::vector<BYTE> copy(t, t + size);
    if (const size_t at = detail::DialogTemplateFontOffset(t, size)) {
        WORD points = static_cast<WORD>(copy[at] | (copy[at + 1] << 8));
        points = static_cast<WORD>(pointSize(points));
        copy[at] = static_cast<BYTE>(points & 0xFF);
        copy[at + 1] = static_cast<BYTE>(points >> 8);
    }
    return copy;
}

}  // namespace kestra::fw
