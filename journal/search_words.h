#pragma once
// What the search index holds of an entry and how typed words are looked up
// in it. The index is of words, folded by us: lower case (Latin, Greek and
// Cyrillic), ё spelled е, stress marks dropped, everything that is not a
// letter or digit a break between words. Each word goes in with every one of
// its endings ("башня ашня шня ня я"), so that a word typed anywhere inside
// another is the start of one of its endings: one prefix query, answered from
// the index however large the journal grows.
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta::journal {

// The words of text, folded, one space between them.
std::string FoldForSearch(std::string_view text);

// Endings of a word longer than this are cut to this many characters, and so
// are typed words: a longer word still finds what holds its beginning.
inline constexpr std::size_t kSearchTermChars = 32;

// The index's text for an entry: every distinct ending of every word of the
// texts, in a fixed order (the same texts always give the same terms, which
// taking an entry out of the index relies on).
std::string SearchTerms(const std::vector<std::string_view>& texts);

// The typed words, folded, each cut to kSearchTermChars: what the index is
// asked for, every one as the beginning of a term.
std::vector<std::string> SearchWords(std::string_view typed);

// The typed words as an FTS5 query over those terms: every word a quoted
// prefix, all required; empty when nothing was typed. Nothing typed can act
// as query syntax, since folding leaves no quote or operator character.
std::string SearchQuery(std::string_view typed);

// True when every typed word stands inside a word of text, as the index
// would find it; for the few texts kept outside the index.
bool SearchFinds(std::string_view typed, std::string_view text);

}  // namespace ovlanta::journal
