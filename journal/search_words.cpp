/*
 * Turns text into the folded words and word endings that the search index stores, and typed text
 * into the prefix query run against it. Next decodes one UTF-8 code point, Fold maps it to its
 * indexed spelling, a break or a drop, and Append encodes it again; FoldForSearch chains the
 * three. ForEachWord splits that folded text at its single spaces and feeds SearchTerms, which
 * keeps every ending cut by Cut, and the typed-word functions, which cut words the same way so
 * both sides compare the same spellings.
 */
#include "journal/search_words.h"

#include <algorithm>
#include <cstdint>

namespace ovlanta::journal {
namespace {

constexpr char32_t kBreak = U' ';
constexpr char32_t kDrop = 0;
constexpr char32_t kBad = 0xFFFD;

// Odd code points of a range of upper/lower pairs where upper is even.
constexpr char32_t EvenUpper(char32_t c, char32_t first, char32_t last) {
    // Zero means the code point is outside the range or already lower case; zero is never a real
    // result, so callers test it with if. For example EvenUpper(0x100, 0x100, 0x137) gives 0x101,
    // and 0x101 gives 0.
    return c >= first && c <= last && c % 2 == 0 ? c + 1 : 0;
}
constexpr char32_t OddUpper(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last && c % 2 == 1 ? c + 1 : 0;
}

// A code point as the index spells it: its lower case, kBreak for what parts
// words, kDrop for marks that do not change the word.
char32_t Fold(char32_t c) {
    if (c < 0x80) {
        if (c >= U'A' && c <= U'Z') return c + 0x20;
        if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return c;
        return kBreak;  // the ascii tokenizer parts words at any other ASCII byte
    }
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA ? c : kBreak;  // « », no-break space
    if (c == 0xD7 || c == 0xF7) return kBreak;                              // × ÷
    // Here c is 0xC0 to 0xDE without 0xD7, and each lower case lies 0x20 above, so 0xC0 becomes
    // 0xE0.
    if (c <= 0xDE) return c + 0x20;
    if (c < 0x100) return c;
    if (c < 0x180) {
        if (c == 0x130) return U'i';
        if (c == 0x178) return 0xFF;
        if (char32_t l = EvenUpper(c, 0x100, 0x137)) return l;
        if (char32_t l = OddUpper(c, 0x139, 0x148)) return l;
        if (char32_t l = EvenUpper(c, 0x14A, 0x177)) return l;
        if (char32_t l = OddUpper(c, 0x179, 0x17E)) return l;
        return c;
    }
    if (c >= 0x300 && c <= 0x36F) return kDrop;  // combining marks: a stress mark on a vowel
    // Greek capitals sit 0x20 below their lower case, and 0x3A2 is left out since no capital
    // stands there; the accented capitals below lie at other distances, so each is mapped on its
    // own.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x400 && c < 0x530) {
        if (c == 0x401 || c == 0x451) return 0x435;  // Ё ё -> е
        if (c < 0x410) return c + 0x50;
        if (c < 0x430) return c + 0x20;
        if (c == 0x4C0) return 0x4CF;
        if (char32_t l = EvenUpper(c, 0x460, 0x481)) return l;
        if (char32_t l = EvenUpper(c, 0x48A, 0x4BF)) return l;
        if (char32_t l = OddUpper(c, 0x4C1, 0x4CE)) return l;
        if (char32_t l = EvenUpper(c, 0x4D0, 0x52F)) return l;
        return c;
    }
    if ((c >= 0x2000 && c <= 0x206F) || c == 0x2116 || c == 0x3000 || c == 0xFEFF) return kBreak;
    return c;
}

// The next code point of text from i on (kBad for a byte that does not
// start a valid sequence, which then stands for itself alone).
char32_t Next(std::string_view text, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = b(i);
    int more = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
    } else {
        ++i;
        return kBad;
    }
    // Fewer bytes remain than the lead promises: for a two-byte lead at the last index, i + 1
    // equals the size.
    if (i + static_cast<std::size_t>(more) >= text.size()) {
        ++i;
        return kBad;
    }
    for (int k = 1; k <= more; ++k) {
        const unsigned char cont = b(i + static_cast<std::size_t>(k));
        if ((cont & 0xC0) != 0x80) {
            // Only the lead is skipped, so the byte that broke the sequence is read again as a
            // lead of its own.
            ++i;
            return kBad;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    // Two-byte overlong forms never get here, since leads 0xC0 and 0xC1 fall to the else branch;
    // surrogates and values above 0x10FFFF are not characters.
    const bool overlong = (more == 2 && c < 0x800) || (more == 3 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kBad;
    }
    i += static_cast<std::size_t>(more) + 1;
    return c;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Calls each(word) for every folded word of text.
template <typename Each>
void ForEachWord(std::string_view text, Each each) {
    const std::string folded = FoldForSearch(text);
    std::size_t i = 0;
    while (i < folded.size()) {
        // FoldForSearch leaves no leading, trailing or doubled space, so no word is empty; npos is
        // cut to the size for the last word.
        const std::size_t end = std::min(folded.find(' ', i), folded.size());
        each(std::string_view(folded).substr(i, end - i));
        i = end + 1;
    }
}

bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// At most kSearchTermChars characters of a folded word.
std::string_view Cut(std::string_view word) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Continuation(word[i])) continue;
        // The check fires at the lead byte of the character after the limit: with a limit of 32 it
        // stops at the 33rd lead and keeps exactly 32 characters, which may be more than 32 bytes.
        if (chars++ == kSearchTermChars) return word.substr(0, i);
    }
    return word;
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool gap = true;  // no break at the start, none twice
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = Fold(Next(text, i));
        if (c == kDrop) continue;
        if (c == kBreak) {
            if (!gap) out += ' ';
            gap = true;
            continue;
        }
        Append(out, c);
        gap = false;
    }
    // A break at the end of the text leaves one space, the only one that can trail.
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string SearchTerms(const std::vector<std::string_view>& texts) {
    std::vector<std::string> terms;
    for (const std::string_view text : texts) {
        ForEachWord(text, [&](std::string_view word) {
            // An ending starts only at a lead byte, so each is valid UTF-8: "ня" gives "ня" and
            // "я".
            for (std::size_t i = 0; i < word.size(); ++i)
                if (!Continuation(word[i])) terms.emplace_back(Cut(word.substr(i)));
        });
    }
    // Sorted and without repeats: an ending shared by two words, such as "я" in "башня" and "я",
    // goes in once.
    std::sort(terms.begin(), terms.end());
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
    std::string joined;
    for (const std::string& term : terms) {
        if (!joined.empty()) joined += ' ';
        joined += term;
    }
    return joined;
}

std::vector<std::string> SearchWords(std::string_view typed) {
    std::vector<std::string> words;
    ForEachWord(typed, [&](std::string_view word) { words.emplace_back(Cut(word)); });
    return words;
}

std::string SearchQuery(std::string_view typed) {
    std::string query;
    for (const std::string& word : SearchWords(typed)) {
        if (!query.empty()) query += ' ';
        // "Башня ж" becomes "башня"* "ж"*, and FTS5 requires every one of the phrases.
        query += '"' + word + "\"*";
    }
    return query;
}

bool SearchFinds(std::string_view typed, std::string_view text) {
    // The leading space lets the first term match " word" like every other.
    const std::string terms = " " + SearchTerms({text});
    bool all = true;
    ForEachWord(typed, [&](std::string_view word) {
        // A term begins after a space: the word must begin one of them.
        all = all && terms.find(" " + std::string(Cut(word))) != std::string::npos;
    });
    return all;
}

}  // namespace ovlanta::journal
