#include "presets/win/pc_file_dialogs.h"

#include <string>

#include "app/app_globals.h"
#include "framework/filedialog.h"
#include "res/resource.h"

namespace kestra {

namespace {

std::optional<std::filesystem::path> Run(CFileDialog& dialog)
{
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return std::filesystem::path(std::wstring(dialog.GetPathName().GetString()));
}

}  // namespace

std::optional<std::filesystem::path> AskSavePath(CWnd* owner, const wchar_t* extension, UINT nameId, UINT filterId)
{
    const CString name = LoadAppString(nameId);
    const CString filter = LoadAppString(filterId);
    CFileDialog dialog(FALSE, extension, name.GetString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString(),
                       owner);
    dialog.m_request.title = LoadAppString(IDS_SAVE_TITLE);
    return Run(dialog);
}

std::optional<std::filesystem::path> AskOpenPath(CWnd* owner, const wchar_t* extension, const wchar_t* filter)
{
    CFileDialog dialog(TRUE, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, owner);
    return Run(dialog);
}

}  // namespace kestra
