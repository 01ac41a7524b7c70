// A small JSON reader for the graph dump tool: the whole grammar, nesting
// held to a fixed depth, every error reported with its byte offset.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestra {

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    // A vector of an incomplete type is fine where a pair of one is not.
    std::vector<JsonMember> members;

    // The member of an object by name, or null (the last one wins).
    const JsonValue* Find(std::string_view key) const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// False with a message when the text is not one JSON value.
bool ParseJson(std::string_view text, JsonValue& out, std::string& error);

// The text as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view text);

}  // namespace kestra
