/*
 * Turns the contents markup of a help project into a flat list of entries, each with a nesting
 * depth. ParseContents converts the bytes to UTF-8 and finds each tag, which ParseTag splits into
 * a lower-cased name and attributes. It counts open UL lists for the depth and gathers the name
 * and local params between the opening and closing tags of an object whose type is text/sitemap.
 * Attribute values have character references decoded through DecodeEntities and DecodeHtmlEntity,
 * and Bounded cuts stored names to a size limit. GuessHelpEncoding chooses UTF-8 or Cp1251 from a
 * charset declaration, or otherwise from whether the bytes are valid UTF-8.
 */
#include "media/chm_contents.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "media/text_codec.h"

namespace ovlanta {
namespace {

// Only this many leading bytes are searched for a charset declaration.
constexpr std::size_t kCharsetLookahead = 4096;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void PutUtf8(std::string& out, std::uint32_t cp) {
    // NUL, surrogates and values past U+10FFFF all become U+FFFD; 0xE9, for example, is written as
    // C3 A9.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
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

// Every reference DecodeHtmlEntity takes; others stay as written.
std::string DecodeEntities(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::size_t semi = std::string_view::npos;
        // The ';' must come within kMaxHtmlEntityName + 1 characters after '&'; the text between
        // them is the name tried.
        if (s[i] == '&') semi = s.substr(i + 1, kMaxHtmlEntityName + 1).find(';');
        const std::string decoded = semi == std::string_view::npos
                                        ? std::string()
                                        : DecodeHtmlEntity(s.substr(i + 1, semi));
        // An unknown or unterminated reference copies the '&' alone, and scanning resumes at the
        // next character.
        if (decoded.empty()) {
            out += s[i];
            continue;
        }
        out += decoded;
        // Skips the name and ';' together with the loop's ++: "&amp;x" moves i from 0 to 4, then
        // to 5 at 'x'.
        i += semi + 1;
    }
    return out;
}

// Cut at a character boundary, so a cut name stays valid UTF-8.
std::string Bounded(std::string s) {
    // s[end] below is in range because the size exceeds the limit.
    if (s.size() <= kMaxContentsNameBytes) return s;
    std::size_t end = kMaxContentsNameBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    return s;
}

// A tag's attributes, names lower-cased; values quoted or bare.
struct Tag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    // Returns the first match; a missing attribute and an empty value both give "".
    std::string Attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return v;
        return {};
    }
};

// body is the text between '<' and '>'. A closing tag yields only "/name" and its attributes are
// ignored.
Tag ParseTag(std::string_view body) {
    Tag tag;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    };
    // Stops at space, '=', '>' or '/', and lower-cases the result, so attribute keys are matched
    // in lower case.
    auto word = [&] {
        const std::size_t start = i;
        while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i])) &&
               body[i] != '=' && body[i] != '>' && body[i] != '/')
            ++i;
        return Lower(body.substr(start, i - start));
    };
    skipSpace();
    if (i < body.size() && body[i] == '/') {
        ++i;
        tag.name = "/" + word();
        return tag;
    }
    tag.name = word();
    while (i < body.size()) {
        skipSpace();
        // A '/' between attributes, as in a self-closing tag, is passed over.
        if (i < body.size() && body[i] == '/') {
            ++i;
            continue;
        }
        const std::size_t before = i;
        std::string key = word();
        std::string value;
        skipSpace();
        if (i < body.size() && body[i] == '=') {
            ++i;
            skipSpace();
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                const char quote = body[i++];
                // An unclosed quote takes the rest of the body; i may then pass body.size(), which
                // ends the loop.
                const std::size_t close = std::min(body.find(quote, i), body.size());
                value = std::string(body.substr(i, close - i));
                i = close + 1;
            } else {
                const std::size_t start = i;
                while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
                value = std::string(body.substr(start, i - start));
            }
        }
        if (!key.empty()) tag.attributes.emplace_back(std::move(key), DecodeEntities(value));
        // Ensures progress when neither a key nor a value consumed anything, such as a lone '='
        // with nothing after it.
        if (i == before) ++i;  // a stray character: step over it
    }
    return tag;
}

}  // namespace

HelpEncoding GuessHelpEncoding(std::string_view bytes) {
    const std::string head = Lower(bytes.substr(0, kCharsetLookahead));
    // Only the first "charset=" is looked at; an optional opening quote is skipped and names are
    // compared by prefix.
    if (const std::size_t at = head.find("charset="); at != std::string::npos) {
        std::size_t start = at + 8;
        if (start < head.size() && (head[start] == '"' || head[start] == '\'')) ++start;
        const std::string_view name = std::string_view(head).substr(start, 16);
        if (name.starts_with("utf-8") || name.starts_with("utf8")) return HelpEncoding::Utf8;
        if (name.starts_with("windows-1251") || name.starts_with("cp1251") ||
            name.starts_with("x-cp1251"))
            return HelpEncoding::Cp1251;
    }
    // No declaration, or an unrecognised one, falls back to checking the whole input for valid
    // UTF-8.
    return IsValidUtf8(bytes) ? HelpEncoding::Utf8 : HelpEncoding::Cp1251;
}

std::string HelpTextToUtf8(std::string_view bytes, HelpEncoding encoding) {
    if (encoding == HelpEncoding::Cp1251) return DecodeToUtf8(bytes, TextEncoding::Cp1251);
    // Once any sequence is invalid, every non-ASCII byte becomes U+FFFD, including bytes of
    // sequences that were valid.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // Broken sequences become U+FFFD rather than passing on as they are.
    std::string out;
    for (unsigned char c : bytes) PutUtf8(out, c < 0x80 ? c : 0xFFFD);
    return out;
}

// Returns "" for anything not recognised, which callers take to mean "leave as written".
std::string DecodeHtmlEntity(std::string_view name) {
    // Matching is case-insensitive, so "AMP" and "#X41" are decoded too.
    const std::string lower = Lower(name);
    static constexpr std::pair<std::string_view, std::uint32_t> kNamed[] = {
        {"amp", '&'},   {"lt", '<'},       {"gt", '>'},     {"quot", '"'},   {"apos", '\''},
        {"nbsp", 0xA0}, {"mdash", 0x2014}, {"laquo", 0xAB}, {"raquo", 0xBB},
    };
    std::uint32_t cp = 0;
    for (const auto& [key, value] : kNamed)
        if (lower == key) cp = value;
    if (lower.size() > 1 && lower[0] == '#') {
        const bool hex = lower[1] == 'x';
        const std::string digits = lower.substr(hex ? 2 : 1);
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // strtoul must consume all the digits; a value of 0 leaves cp at 0, so "&#0;" stays
        // literal.
        if (!digits.empty() && end && *end == '\0' && v <= 0x10FFFF)
            cp = static_cast<std::uint32_t>(v);
    }
    std::string out;
    if (cp != 0) PutUtf8(out, cp);
    return out;
}

std::vector<ContentsEntry> ParseContents(std::string_view hhc) {
    const std::string text = HelpTextToUtf8(hhc);
    std::vector<ContentsEntry> entries;
    // Nesting is tracked by opening and closing UL tags only; LI tags play no part.
    int lists = 0;  // <UL> open around the current point
    bool inEntry = false;
    ContentsEntry entry;
    std::size_t i = 0;
    // Parsing stops once kMaxContentsEntries entries are collected.
    while (i < text.size() && entries.size() < kMaxContentsEntries) {
        const std::size_t open = text.find('<', i);
        if (open == std::string::npos) break;
        if (text.compare(open, 4, "<!--") == 0) {
            const std::size_t close = text.find("-->", open + 4);
            // An unterminated comment ends parsing.
            i = close == std::string::npos ? text.size() : close + 3;
            continue;
        }
        const std::size_t close = text.find('>', open + 1);
        // A '<' with no '>' after it ends parsing; entries already found are kept.
        if (close == std::string::npos) break;
        const Tag tag = ParseTag(std::string_view(text).substr(open + 1, close - open - 1));
        i = close + 1;
        if (tag.name == "ul") {
            ++lists;
        } else if (tag.name == "/ul") {
            lists = std::max(0, lists - 1);
        } else if (tag.name == "object") {
            // An object of any other type turns off collection, so its params are ignored.
            inEntry = Lower(tag.Attribute("type")) == "text/sitemap";
            entry = ContentsEntry{};
            // Entries directly inside the outermost list get depth 0; the value is clamped to
            // 0..kMaxContentsDepth.
            entry.depth = std::clamp(lists - 1, 0, kMaxContentsDepth);
        } else if (tag.name == "param" && inEntry) {
            const std::string key = Lower(tag.Attribute("name"));
            // Only the first name and first local param of an entry are kept.
            if (key == "name" && entry.name.empty()) entry.name = Bounded(tag.Attribute("value"));
            if (key == "local" && entry.local.empty())
                entry.local = Bounded(tag.Attribute("value"));
        } else if (tag.name == "/object" && inEntry) {
            inEntry = false;
            // An entry is kept when it has a name or a local target; an object that is never
            // closed is replaced by the next one.
            if (!entry.name.empty() || !entry.local.empty()) entries.push_back(std::move(entry));
        }
    }
    return entries;
}

}  // namespace ovlanta
