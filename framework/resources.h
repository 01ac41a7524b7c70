// Resources by explicit language. The thread UI language does not steer the
// resource lookup everywhere (it does nothing under Wine), so the program
// names the language itself: strings and dialog templates are found with
// FindResourceExW in that language, falling back to the system's own choice
// when the module has no resource of that language.
#pragma once
#include <windows.h>
#include <string>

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

}  // namespace kestra::fw
