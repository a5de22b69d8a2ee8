#pragma once
// The contents of a help document: its .hhc file, an HTML list of sitemap
// objects nested in <UL> lists, read into a flat list of entries with depths.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta {

struct ContentsEntry {
    std::string name;   // UTF-8
    std::string local;  // the page as written ("index.html", "sub\\page.htm#part")
    int depth = 0;      // 0 for the top level
};

// Help compilers keep the contents and the title in the code page of the
// document's language, which for these documents is Windows-1251; newer
// ones write UTF-8.
enum class HelpEncoding { Utf8, Cp1251 };

// The charset a <meta> names in the first few kilobytes, else UTF-8 when
// the bytes are valid UTF-8, else Windows-1251.
HelpEncoding GuessHelpEncoding(std::string_view bytes);
std::string HelpTextToUtf8(std::string_view bytes, HelpEncoding encoding);
inline std::string HelpTextToUtf8(std::string_view bytes) {
    return HelpTextToUtf8(bytes, GuessHelpEncoding(bytes));
}

// Nesting past this depth is flattened, and no more entries than this are
// kept, so an endless or self-repeating contents file stays bounded.
inline constexpr int kMaxContentsDepth = 32;
inline constexpr std::size_t kMaxContentsEntries = 20000;
// An entry's name and page are cut to this many bytes: far above any title a
// contents tree shows, and a name of megabytes costs a repaint seconds.
inline constexpr std::size_t kMaxContentsNameBytes = 1024;

std::vector<ContentsEntry> ParseContents(std::string_view hhc);

// The longest name between "&" and ";" read as a character reference
// ("#x10FFFF"): looking no further keeps a run of stray ampersands linear.
inline constexpr std::size_t kMaxHtmlEntityName = 9;
// The character a reference's name (between "&" and ";", any case) stands
// for, as UTF-8: amp, lt, gt, quot, apos, nbsp, mdash, laquo, raquo and
// numeric references up to U+10FFFF. Empty for anything else.
std::string DecodeHtmlEntity(std::string_view name);

}  // namespace ovlanta
