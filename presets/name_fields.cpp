#include "presets/name_fields.h"

#include <algorithm>

namespace kestra {

namespace {

// Where the character that starts at i ends (a surrogate pair is one).
size_t NextCharacter(std::u16string_view text, size_t i)
{
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        return i + 2;
    return i + 1;
}

}  // namespace

NameBytes NameField(std::u16string_view name, const CodePage& codePage)
{
    std::string bytes = codePage.ToAnsi(name);
    if (bytes.size() > NAME_BYTES) {
        // The longest run of whole characters that fits: each prefix is
        // converted whole, so a code page whose bytes depend on what came
        // before is cut right too.
        bytes.clear();
        for (size_t end = 0; end < name.size();) {
            end = NextCharacter(name, end);
            std::string prefix = codePage.ToAnsi(name.substr(0, end));
            if (prefix.size() > NAME_BYTES)
                break;
            bytes = std::move(prefix);
        }
    }
    NameBytes field{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), NAME_BYTES), field.begin());
    return field;
}

std::string_view FieldBytes(const NameBytes& field)
{
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return {reinterpret_cast<const char*>(field.data()), static_cast<size_t>(end - field.begin())};
}

std::u16string FieldName(const NameBytes& field, const CodePage& codePage)
{
    const std::string_view bytes = FieldBytes(field);
    return bytes.empty() ? std::u16string() : codePage.FromAnsi(bytes);
}

}  // namespace kestra
