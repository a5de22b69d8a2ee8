#include <string>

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
        if (!separator) spaced += text[i++];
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

FilterSql BuildFilter(const Filter& filter) {
    FilterSql sql;
    sql.filter = &filter;
    sql.match = MatchQuery(filter.text);
    sql.where = "e.created BETWEEN ?1 AND ?2";
    if (filter.spreadType != 0) sql.where += " AND e.spread_type = ?3";
    if (filter.card != 0)
        sql.where += " AND EXISTS (SELECT 1 FROM card c WHERE c.entry_id = e.id AND c.card = ?4)";
    if (!sql.match.empty())
        sql.where += " AND e.id IN (SELECT rowid FROM entry_text WHERE entry_text MATCH ?5)";
    return sql;
}

int FilterSql::Bind(Stmt& stmt) const {
    stmt.bind(1, filter->fromUnix).bind(2, filter->toUnix);
    if (filter->spreadType != 0) stmt.bind(3, std::int64_t{filter->spreadType});
    if (filter->card != 0) stmt.bind(4, std::int64_t{filter->card});
    if (!match.empty()) stmt.bind(5, match);
    return 6;
}

}  // namespace ovlanta::journal
