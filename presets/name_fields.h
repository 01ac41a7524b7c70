// The name fields the processor keeps: a preset's name per slot and a name
// per output channel, each at most 20 bytes in the system's ANSI code page,
// zero padded, with no terminating zero when all 20 bytes are used. The
// program converts through the system (CString::ToAnsi and FromAnsi), the
// tests through iconv; both stand behind CodePage.
#pragma once

#include <string>
#include <string_view>

#include "link/device_link.h"

namespace kestra {

struct CodePage {
    virtual ~CodePage() = default;
    // A character the code page lacks becomes its default character.
    virtual std::string ToAnsi(std::u16string_view text) const = 0;
    virtual std::u16string FromAnsi(std::string_view bytes) const = 0;
};

// The name as the field stores it: what fits of it in 20 bytes, cut before
// the first character that would not fit whole, so that no half of a
// multi-byte character is ever stored (it would show as a stray character
// on the processor and in every name read back).
NameBytes NameField(std::u16string_view name, const CodePage& codePage);

// The bytes of a field up to its first zero, or all 20.
std::string_view FieldBytes(const NameBytes& field);

// The name a field holds, as shown.
std::u16string FieldName(const NameBytes& field, const CodePage& codePage);

}  // namespace kestra
