/*
 * Compares the text after a file name's last point with an extension.
 */
#include "presets/pc_file.h"

namespace kestra {

bool FileExtensionIs(std::string_view utf8Path, std::string_view extension)
{
    const size_t slash = utf8Path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? utf8Path : utf8Path.substr(slash + 1);
    // The folder is stripped first, so a point in a folder name never counts.
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && name.substr(dot + 1) == extension;
}

}  // namespace kestra
