// The filters of the list as SQL over `entry e`, and the search's words as
// an FTS5 query on the journal's index.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal/schema.h"
#include "journal/search_words.h"
#include "journal/store_impl.h"

namespace ovlanta::journal {
namespace {

// Characters that part words but that unicode61 might not take as parting
// (or that would leave a word of punctuation alone): Russian quotes and
// dashes, ellipsis, no-break space.
constexpr std::string_view kUnicodeSeparators[] = {"«", "»", "„", "“",     "”",
                                                   "—", "–", "…", "\u00A0"};

}  // namespace

std::string MatchQuery(const std::string& text) {
    std::string spaced;
    spaced.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            const bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z') || c == '_';
            spaced += word ? static_cast<char>(c) : ' ';
            ++i;
            continue;
        }
        bool separator = false;
        for (const auto sep : kUnicodeSeparators) {
            if (std::string_view(text).substr(i, sep.size()) == sep) {
                spaced += ' ';
                i += sep.size();
                separator = true;
                break;
            }
        }
        if (separator) continue;
        // ё and Ё are searched as е, as the index holds them.
        const std::string_view rest = std::string_view(text).substr(i, 2);
        if (rest == "ё" || rest == "Ё") {
            spaced += rest == "ё" ? "е" : "Е";
            i += 2;
            continue;
        }
        spaced += text[i++];
    }
    std::string query;
    std::size_t i = 0;
    while (i < spaced.size()) {
        while (i < spaced.size() && spaced[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < spaced.size() && spaced[i] != ' ') ++i;
        if (i == start) break;
        if (!query.empty()) query += ' ';
        // No '"' survives above, so the word cannot close its quotes.
        query += '"';
        query.append(spaced, start, i - start);
        query += "\"*";
    }
    return query;
}

FilterSql BuildFilter(const Filter& filter, const std::vector<std::int64_t>& hidden, int version) {
    FilterSql sql;
    sql.filter = &filter;
    sql.practice = version >= 5;
    const bool words = version >= 4;
    sql.match = words ? SearchQuery(filter.text) : MatchQuery(filter.text);
    sql.where = "e.created BETWEEN ?1 AND ?2";
    if (filter.spreadType != 0) sql.where += " AND e.spread_type = ?3";
    if (filter.card != 0)
        sql.where += " AND EXISTS (SELECT 1 FROM card c WHERE c.entry_id = e.id AND c.card = ?4)";
    if (!sql.match.empty())
        sql.where += words
                         ? " AND e.id IN (SELECT rowid FROM entry_words WHERE entry_words MATCH ?5)"
                         : " AND e.id IN (SELECT rowid FROM entry_text WHERE entry_text MATCH ?5)";
    // The practice's filters; a journal older than version 5 has none of it.
    const bool practice = sql.practice;
    if (filter.openBeforeUnix != 0)
        sql.where += practice ? " AND e.outcome = 0 AND e.created < ?8" : " AND e.created < ?8";
    if (filter.querent)
        sql.where += !practice                 ? (filter.querent->empty() ? "" : " AND 0")
                     : filter.querent->empty() ? " AND e.querent IS NULL"
                                               : " AND e.querent = ?9";
    if (!filter.tag.empty())
        sql.where +=
            practice ? " AND e.id IN (SELECT entry_id FROM entry_tag WHERE tag = ?10)" : " AND 0";
    if (filter.dayCards) sql.where += practice ? " AND e.day IS NOT NULL" : " AND 0";
    if (!hidden.empty()) {
        // Numbers only, so they go into the text as written.
        sql.where += " AND e.id NOT IN (";
        for (std::size_t i = 0; i < hidden.size(); ++i) {
            if (i > 0) sql.where += ',';
            sql.where += std::to_string(hidden[i]);
        }
        sql.where += ')';
    }
    return sql;
}

namespace {

// A long typed word stands for so few terms at most where it is written as
// them: SQLite (3.40) answers a prefix beyond the prefix indexes by copying
// every row of every term it begins into one list first, which for a term
// of every entry costs several times reading the term alone; written as its
// terms, it is read row by row and a rarer word beside it skips through it.
// An "or" of a few terms costs about what the copy does even when each is
// in every entry.
constexpr std::size_t kSpelledTerms = 4;

// The index's terms that begin with word, in order; more than limit of them
// (limit + 1) when there are more. The terms are UTF-8 compared byte by
// byte: those beginning with word lie between it and it followed by 0xFF,
// which no UTF-8 text holds, and the one after term is at least term
// followed by 0x01.
int TermsBeginning(sqlite3* db, const std::string& word, std::size_t limit,
                   std::vector<std::string>& terms) {
    Stmt next(db, "SELECT term FROM temp.search_terms WHERE term >= ?1 AND term <= ?2 LIMIT 1");
    const std::string last = word + '\xFF';
    std::string from = word;
    while (terms.size() <= limit) {
        next.reset();
        next.bind(1, from).bind(2, last);
        const int rc = next.step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_OK : rc;
        terms.push_back(next.text(0));
        from = terms.back() + '\x01';
    }
    return SQLITE_OK;
}

}  // namespace

FilterSql Store::Impl::FilterOf(const Filter& filter) const {
    FilterSql sql = BuildFilter(filter, Hidden(), version);
    if (sql.match.empty() || version < 4 || !terms) return sql;
    std::string match;
    for (const std::string& word : SearchWords(filter.text)) {
        if (!match.empty()) match += " AND ";
        std::vector<std::string> spelled;
        std::size_t chars = 0;
        for (const char c : word) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // A failed look-up leaves the prefix, which finds the same.
        if (chars <= kIndexedPrefixChars ||
            TermsBeginning(db.get(), word, kSpelledTerms, spelled) != SQLITE_OK ||
            spelled.empty() || spelled.size() > kSpelledTerms) {
            match += '"' + word + "\"*";
            continue;
        }
        match += '(';
        for (std::size_t i = 0; i < spelled.size(); ++i)
            match += (i == 0 ? "\"" : " OR \"") + spelled[i] + '"';
        match += ')';
    }
    sql.match = std::move(match);
    return sql;
}

int FilterSql::Bind(Stmt& stmt) const {
    stmt.bind(1, filter->fromUnix).bind(2, filter->toUnix);
    if (filter->spreadType != 0) stmt.bind(3, std::int64_t{filter->spreadType});
    if (filter->card != 0) stmt.bind(4, std::int64_t{filter->card});
    if (!match.empty()) stmt.bind(5, match);
    if (filter->openBeforeUnix != 0) stmt.bind(8, filter->openBeforeUnix);
    if (filter->querent && !filter->querent->empty() && practice) stmt.bind(9, *filter->querent);
    if (!filter->tag.empty() && practice) stmt.bind(10, filter->tag);
    return 6;
}

}  // namespace ovlanta::journal
