// The system's ANSI code page, as the program converts names through it.
#pragma once

#include <windows.h>

#include "framework/cstring.h"
#include "presets/name_fields.h"

namespace kestra {

class WinCodePage final : public CodePage {
public:
    std::string ToAnsi(std::u16string_view text) const override;
    std::u16string FromAnsi(std::string_view bytes) const override;
};

const CodePage& SystemCodePage();

std::u16string ToU16(const CString& text);
CString FromU16(const std::u16string& text);

}  // namespace kestra
