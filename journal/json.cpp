/*
 * Turns JSON text into a Value tree with a recursive-descent Parser, and writes strings back out
 * as JSON literals. Parse builds a Parser over a string_view and calls run, which reads one value
 * and then requires the input to end. Every failure records its reason through fail and unwinds as
 * false, so run can report the byte offset where reading stopped. value picks object, array,
 * string, literal or number by the first byte, and only containers raise the depth. Strings are
 * copied in runs of plain bytes that IsUtf8 checks, and escape, hex4 and appendUtf8 decode
 * backslash escapes into UTF-8.
 */
#include "journal/json.h"

#include <charconv>

namespace ovlanta::journal::json {
namespace {

// pos_ only moves forward and is never reset, so a second run would start where the first one
// stopped.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    ParseResult run() {
        ParseResult result;
        skipSpace();
        if (!value(result.value, 0)) {
            // The offset is where reading stopped. For "[1,]", number meets ']' at offset 3, so
            // the error reads "byte 3: unexpected character".
            result.error = "byte " + std::to_string(pos_) + ": " + error_;
            return result;
        }
        skipSpace();
        // For "1 2", the number ends at offset 1 and the spaces are skipped, so reading stops at
        // offset 2 with content left over.
        if (pos_ != text_.size()) {
            result.error = "byte " + std::to_string(pos_) + ": content after the end";
            return result;
        }
        result.ok = true;
        return result;
    }

  private:
    bool fail(const char* why) {
        error_ = why;
        return false;
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    // This has no bounds check, so every caller tests atEnd first.
    char peek() const { return text_[pos_]; }

    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos_;
    }

    bool literal(std::string_view word) {
        // substr stops at the text's end, so a cut-off "tru" compares unequal and fails instead of
        // reading past the buffer.
        if (text_.substr(pos_, word.size()) != word) return fail("unknown literal");
        pos_ += word.size();
        return true;
    }

    // depth counts the containers that are open. A top-level array is depth 1, so 16 nested
    // brackets pass and the 17th fails against kMaxDepth.
    bool value(Value& out, int depth) {
        if (atEnd()) return fail("unexpected end");
        switch (peek()) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"':
                out.kind = Value::Kind::String;
                return string(out.string);
            case 't':
                out.kind = Value::Kind::Bool;
                out.boolean = true;
                return literal("true");
            // Only the first letter is matched here and literal checks the whole word. boolean
            // keeps its default false.
            case 'f':
                out.kind = Value::Kind::Bool;
                return literal("false");
            case 'n':
                out.kind = Value::Kind::Null;
                return literal("null");
            default:
                // Digits, '-' and any other byte land here, and number reports a byte that cannot
                // start a number.
                return number(out);
        }
    }

    bool object(Value& out, int depth) {
        // The check comes before the brace is consumed, so the error offset points at the bracket
        // that went too deep.
        if (depth > kMaxDepth) return fail("nested too deep");
        out.kind = Value::Kind::Object;
        ++pos_;
        skipSpace();
        if (!atEnd() && peek() == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            // This also catches a trailing comma: after ',' the loop comes back here and finds '}'
            // instead of a quote.
            if (atEnd() || peek() != '"') return fail("expected a key");
            std::string key;
            if (!string(key)) return false;
            // The duplicate test runs before the value is read and scans every earlier key, so an
            // object with n members costs about n²/2 comparisons.
            if (out.find(key) != nullptr) return fail("duplicate key");
            skipSpace();
            if (atEnd() || peek() != ':') return fail("expected ':'");
            ++pos_;
            skipSpace();
            // The key and an empty value are pushed together so keys[i] still names values[i]. The
            // value is then parsed in place into values.back().
            out.keys.push_back(std::move(key));
            out.values.emplace_back();
            if (!value(out.values.back(), depth)) return false;
            skipSpace();
            if (atEnd()) return fail("unexpected end");
            if (peek() == '}') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail("expected ',' or '}'");
            ++pos_;
        }
    }

    bool array(Value& out, int depth) {
        if (depth > kMaxDepth) return fail("nested too deep");
        out.kind = Value::Kind::Array;
        ++pos_;
        skipSpace();
        if (!atEnd() && peek() == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            // The item is parsed in place. If parsing fails, a partial item is left behind, but
            // run then reports failure.
            out.items.emplace_back();
            if (!value(out.items.back(), depth)) return false;
            skipSpace();
            if (atEnd()) return fail("unexpected end");
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail("expected ',' or ']'");
            ++pos_;
        }
    }

    bool hex4(unsigned& code) {
        // escape has already checked atEnd before taking 'u', so pos_ is at most the size and the
        // subtraction cannot wrap.
        if (text_.size() - pos_ < 4) return fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            // Each digit shifts in four bits: "00e9" builds 0, 0, 0xE and then 0xE9.
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        return true;
    }

    // code is at most 0x10FFFF, since four hex digits give at most 0xFFFF and a surrogate pair at
    // most 0x10FFFF. For example, 0xE9 becomes 0xC3 0xA9.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool escape(std::string& out) {
        if (atEnd()) return fail("unexpected end");
        const char c = text_[pos_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return fail("bad escape");
        }
        unsigned code = 0;
        if (!hex4(code)) return false;
        // A low surrogate is only valid as the second half of a pair.
        if (code >= 0xDC00 && code <= 0xDFFF) return fail("lone low surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") return fail("lone high surrogate");
            pos_ += 2;
            unsigned low = 0;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone high surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        // The journal keeps C strings' rules: no NUL inside a text.
        if (code == 0) return fail("NUL in a string");
        appendUtf8(out, code);
        return true;
    }

    // The caller has already seen the opening quote. Plain bytes are appended a run at a time when
    // a quote or backslash ends the run. Multi-byte UTF-8 never contains those two bytes, so each
    // run ends on a character boundary and can be checked whole.
    bool string(std::string& out) {
        ++pos_;  // the opening quote
        std::size_t runStart = pos_;
        for (;;) {
            if (atEnd()) return fail("unterminated string");
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"' || c == '\\') {
                const std::string_view run = text_.substr(runStart, pos_ - runStart);
                if (!IsUtf8(run)) return fail("invalid UTF-8 in a string");
                out.append(run);
                ++pos_;
                if (c == '"') return true;
                if (!escape(out)) return false;
                // The run restarts after the escape so that bytes already decoded are not appended
                // again.
                runStart = pos_;
            } else if (c < 0x20) {
                return fail("control character in a string");
            } else {
                ++pos_;
            }
        }
    }

    // A leading zero stands alone. "[01]" reads 0 and then fails at '1' because ',' or ']' was
    // expected.
    bool number(Value& out) {
        const std::size_t start = pos_;
        if (!atEnd() && peek() == '-') ++pos_;
        if (atEnd() || peek() < '0' || peek() > '9') return fail("unexpected character");
        if (peek() == '0') {
            ++pos_;
        } else {
            while (!atEnd() && peek() >= '0' && peek() <= '9') ++pos_;
        }
        bool integral = true;
        if (!atEnd() && peek() == '.') {
            integral = false;
            ++pos_;
            if (atEnd() || peek() < '0' || peek() > '9') return fail("bad number");
            while (!atEnd() && peek() >= '0' && peek() <= '9') ++pos_;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            integral = false;
            ++pos_;
            if (!atEnd() && (peek() == '+' || peek() == '-')) ++pos_;
            if (atEnd() || peek() < '0' || peek() > '9') return fail("bad number");
            while (!atEnd() && peek() >= '0' && peek() <= '9') ++pos_;
        }
        out.kind = Value::Kind::Number;
        // With a fraction or exponent, integral stays false and integer stays 0. No floating value
        // is kept.
        if (integral) {
            const char* first = text_.data() + start;
            const char* last = text_.data() + pos_;
            // from_chars handles the minus sign. A value beyond int64, such as
            // 9223372036854775808, sets an error code, so integral stays false while kind is still
            // Number.
            const auto [end, ec] = std::from_chars(first, last, out.integer);
            out.integral = ec == std::errc() && end == last;
        }
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// This is a linear scan that returns the first match. The parser refuses duplicate keys, so for
// parsed objects the first match is also the only one.
const Value* Value::find(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return &values[i];
    }
    return nullptr;
}

ParseResult Parse(std::string_view text) {
    return Parser(text).run();
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 to 0xBF and from 0xF8 up are not lead bytes and fall to the final else.
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned code = 0;
        unsigned min = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // The lead byte needs more bytes after it: a two-byte lead sitting on the last byte leaves
        // a remaining length of 1, which is not above 1.
        if (text.size() - i <= static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The checks catch overlong forms such as C0 80, which decodes to 0, below the 0x80
        // minimum. They also catch surrogates such as ED A0 80, which decodes to 0xD800, and
        // anything above 0x10FFFF.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

void AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

}  // namespace ovlanta::journal::json
