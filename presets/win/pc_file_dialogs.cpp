/*
 * Shows the open and save dialogs of the PC files and gives back the chosen path in UTF-8, or
 * nullopt when the dialog does not end with OK, so callers can tell a cancel apart from a path.
 */
#include "presets/win/pc_file_dialogs.h"

#include <string>

#include "app/app_globals.h"
#include "framework/filedialog.h"
#include "res/resource.h"

namespace kestra {

namespace {

std::optional<std::string> Run(CFileDialog& dialog)
{
    if (dialog.DoModal() != IDOK) return std::nullopt;
    const CString path = dialog.GetPathName();
    // Two calls: the first, with no buffer, returns the UTF-8 byte count; the second fills a
    // string of exactly that size. The length is passed explicitly, so no terminator is counted or
    // written.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, path.GetString(), path.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, path.GetString(), path.GetLength(), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::optional<std::string> AskSavePath(CWnd* owner, const wchar_t* extension, UINT nameId, UINT filterId)
{
    const CString name = LoadAppString(nameId);
    const CString filter = LoadAppString(filterId);
    CFileDialog dialog(FALSE, extension, name.GetString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString(),
                       owner);
    // The title is set on the request before DoModal, the only point where it takes effect.
    dialog.m_request.title = LoadAppString(IDS_SAVE_TITLE);
    return Run(dialog);
}

std::optional<std::string> AskOpenPath(CWnd* owner, const wchar_t* extension, const wchar_t* filter)
{
    CFileDialog dialog(TRUE, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, owner);
    return Run(dialog);
}

}  // namespace kestra
