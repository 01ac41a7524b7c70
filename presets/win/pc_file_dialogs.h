// The open and save dialogs of the presets' PC files, through the prompt
// seam: the chosen path in UTF-8, or nothing when the user cancelled.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

class CWnd;

namespace kestra {

// Save: default extension, initial name and filter from the string table,
// title "Save", read-only box hidden, overwriting confirmed.
std::optional<std::string> AskSavePath(CWnd* owner, const wchar_t* extension, UINT nameId, UINT filterId);
// Open: no initial name, the system's title.
std::optional<std::string> AskOpenPath(CWnd* owner, const wchar_t* extension, const wchar_t* filter);

}  // namespace kestra
