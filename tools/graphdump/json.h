// A small JSON reader for the graph dump tool: the whole grammar, nesting
// held to a fixed depth, every error reported with its byte offset.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestra {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member of an object by name, or null (the last one wins).
    const JsonValue* Find(std::string_view key) const;
};

// False with a message when the text is not one JSON value.
bool ParseJson(std::string_view text, JsonValue& out, std::string& error);

// The text as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view text);

}  // namespace kestra
