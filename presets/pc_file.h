// The presets' PC files by their UTF-8 path (read and written through
// link/file_bytes): the extension test both loaders make.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// The part of the file name after its last point is exactly `extension`
// (case counts: "x.INI" is no "ini" file).
bool FileExtensionIs(std::string_view utf8Path, std::string_view extension);

}  // namespace kestra
