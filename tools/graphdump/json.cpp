/*
 * Parses JSON text into a JsonValue tree with a recursive-descent Reader that walks the text by
 * byte position. Objects become ordered member lists and arrays become item vectors, numbers
 * become doubles, and string escapes are decoded to UTF-8. The first error is reported with the
 * byte where reading stopped. Find looks up members by name, and JsonQuote writes a string back as
 * a JSON string literal.
 */
#include "json.h"

#include <cstdlib>
#include <cstring>

namespace kestra {

namespace {

// Limits nesting, so deeply nested input fails with a message instead of recursing without bound;
// the top-level value is depth 0.
constexpr int MAX_DEPTH = 64;

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Whitespace may follow the value, but anything else is an error: "{} x" fails at byte 3.
    bool Document(JsonValue& out, std::string& error) {
        if (!Value(out, 0)) {
            error = m_error + " at byte " + std::to_string(m_pos);
            return false;
        }
        SkipSpace();
        if (m_pos != m_text.size()) {
            error = "text after the JSON value at byte " + std::to_string(m_pos);
            return false;
        }
        return true;
    }

private:
    bool Fail(const char* message) {
        m_error = message;
        return false;
    }
    // strchr also matches the terminating '\0' of its set, so the extra check keeps a zero byte
    // from counting as space.
    void SkipSpace() {
        while (m_pos < m_text.size() && std::strchr(" \t\r\n", m_text[m_pos]) && m_text[m_pos] != '\0') ++m_pos;
    }
    // substr clamps at the end, so a cut-off word such as "tru" fails as an unknown word rather
    // than reading past the text.
    bool Literal(std::string_view word) {
        if (m_text.substr(m_pos, word.size()) != word) return Fail("unknown word");
        m_pos += word.size();
        return true;
    }

    bool Value(JsonValue& v, int depth) {
        if (depth > MAX_DEPTH) return Fail("nesting too deep");
        SkipSpace();
        if (m_pos >= m_text.size()) return Fail("unexpected end of input");
        const char c = m_text[m_pos];
        switch (c) {
        case '{': return Object(v, depth);
        case '[': return Array(v, depth);
        case '"': v.kind = JsonValue::Kind::String; return String(v.text);
        case 't': v.kind = JsonValue::Kind::Bool; v.boolean = true; return Literal("true");
        case 'f': v.kind = JsonValue::Kind::Bool; v.boolean = false; return Literal("false");
        case 'n': v.kind = JsonValue::Kind::Null; return Literal("null");
        // Any other first character goes to Number, whose "expected a value" covers input that
        // starts no value, including a stray ']' after a trailing comma.
        default: return Number(v);
        }
    }

    // Members keep their input order, and duplicates are all kept; a trailing comma, as in
    // {"a":1,}, fails with "expected a member name".
    bool Object(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Object;
        ++m_pos;
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') return ++m_pos, true;
        for (;;) {
            SkipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') return Fail("expected a member name");
            JsonMember member;
            if (!String(member.key)) return false;
            SkipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':') return Fail("expected ':'");
            ++m_pos;
            if (!Value(member.value, depth + 1)) return false;
            v.members.push_back(std::move(member));
            SkipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') return ++m_pos, true;
            return Fail("expected ',' or '}'");
        }
    }

    bool Array(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Array;
        ++m_pos;
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') return ++m_pos, true;
        for (;;) {
            v.items.emplace_back();
            if (!Value(v.items.back(), depth + 1)) return false;
            SkipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == ']') return ++m_pos, true;
            return Fail("expected ',' or ']'");
        }
    }

    // Encodes one code point as one to four UTF-8 bytes; 0xE9, for example, becomes C3 A9.
    static void PutUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Checks that four characters remain before reading them, then takes one hex digit from each,
    // in either case.
    bool Hex4(unsigned& cp) {
        if (m_pos + 4 > m_text.size()) return Fail("short \\u escape");
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_pos++];
            cp <<= 4;
            if (h >= '0' && h <= '9') cp |= h - '0';
            else if (h >= 'a' && h <= 'f') cp |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') cp |= h - 'A' + 10;
            else return Fail("bad \\u escape");
        }
        return true;
    }

    bool String(std::string& out) {
        ++m_pos;  // the opening quote
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') return true;
            // Raw bytes below 0x20 must be escaped in a JSON string; bytes from 0x80 up are copied
            // as they are.
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and fails as an unterminated string.
            if (m_pos >= m_text.size()) break;
            const char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp;
                if (!Hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00 && m_text.substr(m_pos, 2) == "\\u") {
                    m_pos += 2;
                    unsigned low;
                    if (!Hex4(low)) return false;
                    if (low < 0xDC00 || low >= 0xE000) return Fail("bad surrogate pair");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                PutUtf8(out, cp);
                break;
            }
            default: return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }

    // Accepts an optional minus, digits, an optional fraction and an optional exponent; "+1", ".5"
    // and "1." fail.
    bool Number(JsonValue& v) {
        const size_t start = m_pos;
        const auto digits = [&] {
            const size_t from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') ++m_pos;
            return m_pos > from;
        };
        if (m_pos < m_text.size() && m_text[m_pos] == '-') ++m_pos;
        if (!digits()) return Fail("expected a value");
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            if (!digits()) return Fail("bad number");
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
            if (!digits()) return Fail("bad number");
        }
        // The text is copied because a string_view is not null-terminated, and strtod reads until
        // a character that cannot continue a number.
        const std::string copy(m_text.substr(start, m_pos - start));
        v.kind = JsonValue::Kind::Number;
        v.number = std::strtod(copy.c_str(), nullptr);
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    std::string m_error;
};

}  // namespace

// Scans every member and keeps the last match, so a repeated name resolves to its last value.
const JsonValue* JsonValue::Find(std::string_view key) const {
    const JsonValue* found = nullptr;
    for (const auto& [name, value] : members)
        if (name == key) found = &value;
    return found;
}

bool ParseJson(std::string_view text, JsonValue& out, std::string& error) {
    // out is reset first, so a reused JsonValue keeps no members or items from before.
    out = JsonValue{};
    return Reader(text).Document(out, error);
}

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace kestra
