#pragma once
// A strict JSON reader for backups: RFC 8259 and nothing more (no comments,
// no trailing commas, no NaN), UTF-8 only, duplicate keys refused, bounded
// depth. Small on purpose: it reads what WriteBackup writes and refuses the rest.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta::journal::json {

struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    bool integral = false;  // a number written without fraction or exponent, within int64
    std::int64_t integer = 0;
    std::string string;
    std::vector<Value> items;
    // An object's members in order: keys[i] names values[i]. (A vector of
    // pairs would need Value complete here.)
    std::vector<std::string> keys;
    std::vector<Value> values;

    const Value* find(std::string_view key) const;
};

struct ParseResult {
    bool ok = false;
    Value value;
    std::string error;  // "byte N: reason" when not ok
};

inline constexpr int kMaxDepth = 16;

ParseResult Parse(std::string_view text);

// Appends text as a JSON string literal (quotes included). The text must be
// valid UTF-8; control characters are escaped.
void AppendString(std::string& out, std::string_view text);

// True when text is well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool IsUtf8(std::string_view text);

}  // namespace ovlanta::journal::json
