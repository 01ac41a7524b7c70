// The language file over the real file system: the start-up's choice of the
// interface language and the Setup dialog's choice for the next start. The
// rules are presets/language_file.h's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "presets/language_file.h"

namespace kestra {

// At the given paths, or the usual ones.
LanguageChoice ChooseUiLanguage(std::span<const std::wstring> paths, uint16_t systemLangId);
LanguageChoice ChooseUiLanguage(uint16_t systemLangId);

bool SaveLanguageChoice(std::span<const std::wstring> paths, int selection);
bool SaveLanguageChoice(int selection);

}  // namespace kestra
