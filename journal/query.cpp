#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/store_impl.h"

namespace ovlanta::journal {
namespace {

constexpr const char* kSummaryColumns =
    "e.id, e.created, e.utc_offset, e.spread_type, e.spread_caption, e.question, e.manual, "
    "e.cards";
// The practice's columns, or what an entry of an older journal has of it.
constexpr const char* kPracticeSummary = ", e.querent, e.tags, e.outcome, e.day IS NOT NULL";
constexpr const char* kNoPracticeSummary = ", NULL, '', 0, 0";

std::string SummarySelect(int version) {
    return std::string("SELECT ") + kSummaryColumns +
           (version >= 5 ? kPracticeSummary : kNoPracticeSummary) + " FROM entry e WHERE ";
}

// A list row; the statement's columns are kSummaryColumns.
Summary SummaryOf(const Stmt& stmt) {
    Summary s;
    s.id = stmt.integer(0);
    s.createdUnix = stmt.integer(1);
    s.utcOffsetMinutes = static_cast<int>(stmt.integer(2));
    s.spreadType = static_cast<int>(stmt.integer(3));
    s.spreadCaption = stmt.text(4);
    s.question = stmt.text(5);
    s.manual = stmt.integer(6) != 0;
    s.cards = ParseCardList(stmt.textView(7));
    s.querent = stmt.text(8);
    s.tags = SplitTags(stmt.textView(9));
    const std::int64_t outcome = stmt.integer(10);
    s.outcome = outcome >= 0 && outcome <= 3 ? static_cast<Outcome>(outcome) : Outcome::Unknown;
    s.dayCard = stmt.integer(11) != 0;
    return s;
}

// Each card once per entry, however often the list names it.
void CountCards(std::string_view list, std::array<int, kJournalCards>& counts) {
    std::uint32_t seen = 0;
    for (const int card : ParseCardList(list)) {
        if (card < 1 || card > kJournalCards) continue;
        const std::uint32_t bit = 1U << (card - 1);
        if ((seen & bit) == 0) ++counts[static_cast<std::size_t>(card - 1)];
        seen |= bit;
    }
}

}  // namespace

std::vector<int> ParseCardList(std::string_view text) {
    std::vector<int> cards;
    int number = 0;
    for (const char c : text) {
        if (c == ',') {
            cards.push_back(number);
            number = 0;
        } else if (c >= '0' && c <= '9' && number < 1000) {
            number = number * 10 + (c - '0');
        }
    }
    if (!text.empty()) cards.push_back(number);
    return cards;
}

Result<std::vector<Summary>> Store::Query(const Filter& filter, int limit, int offset) const {
    std::vector<Summary> rows;
    Status read = impl_->Read([&]() -> Failure {
        const FilterSql sql = impl_->FilterOf(filter);
        Stmt stmt(impl_->db.get(), SummarySelect(impl_->version) + sql.where +
                                       " ORDER BY e.created DESC, e.id DESC LIMIT ?6 OFFSET ?7");
        sql.Bind(stmt);
        stmt.bind(6, std::int64_t{limit > 0 ? limit : -1}).bind(7, std::int64_t{offset});
        int rc = SQLITE_ROW;
        while ((rc = stmt.step()) == SQLITE_ROW) rows.push_back(SummaryOf(stmt));
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return rows;
}

namespace {

// The index's matches of a search, read newest id first and only as far as
// they are asked about: the first screen of a search that finds most of the
// journal wants some hundreds of them, not every one.
class MatchesFromNewest {
  public:
    MatchesFromNewest(sqlite3* db, const std::string& match)
        : words_(db,
                 "SELECT rowid FROM entry_words WHERE entry_words MATCH ?1 ORDER BY rowid DESC") {
        words_.bind(1, match);
    }
    // Whether the search finds entry id; rc: SQLITE_OK, or why it is not known.
    bool Finds(std::int64_t id, int& rc) {
        while (!end_ && (read_.empty() || read_.back() > id)) {
            const int step = words_.step();
            if (step == SQLITE_ROW) {
                read_.push_back(words_.integer(0));
            } else if (step == SQLITE_DONE) {
                end_ = true;
            } else {
                rc = step;
                return false;
            }
        }
        rc = SQLITE_OK;
        return std::binary_search(read_.begin(), read_.end(), id, std::greater<>());
    }

  private:
    Stmt words_;
    std::vector<std::int64_t> read_;  // newest first
    bool end_ = false;
};

// The filter is the search alone: no dates, type, card or practice filter.
bool OnlyWords(const Filter& f) {
    const Filter none;
    return f.spreadType == 0 && f.card == 0 && f.fromUnix == none.fromUnix &&
           f.toUnix == none.toUnix && f.openBeforeUnix == 0 && !f.querent && f.tag.empty() &&
           !f.dayCards;
}

}  // namespace

Result<Store::Listing> Store::List(const Filter& filter, int firstRows, std::int64_t find) const {
    Listing listing;
    firstRows = std::max(firstRows, 0);
    Status read = impl_->Read([&]() -> Failure {
        const FilterSql sql = impl_->FilterOf(filter);
        int rc = SQLITE_ROW;
        // A search reads its matches from the index as a list (SQLite's
        // plan builds it again for each question and sorts it). Few: each is
        // looked up by its id. Many (one entry in a hundred or more): the
        // list is left there, they are counted in the index, and the newest
        // are picked walking the list's order, which stops after the first
        // screen, with the matches read only as far as the walk goes.
        bool dense = false;
        std::int64_t matches = 0;
        if (!sql.match.empty() && impl_->version >= 4) {
            Stmt newest(impl_->db.get(), "SELECT coalesce(max(id), 0) FROM entry");
            if ((rc = newest.step()) != SQLITE_ROW) return impl_->Fail(rc);
            const std::int64_t ids = newest.integer(0);
            std::vector<std::int64_t> matched;
            Stmt words(impl_->db.get(), "SELECT rowid FROM entry_words WHERE entry_words MATCH ?1");
            words.bind(1, sql.match);
            while (!dense && (rc = words.step()) == SQLITE_ROW) {
                matched.push_back(words.integer(0));
                dense = static_cast<std::int64_t>(matched.size()) * 100 >= ids;
            }
            if (!dense && rc != SQLITE_DONE) return impl_->Fail(rc);
            if (dense) {
                Stmt counted(impl_->db.get(),
                             "SELECT count(*) FROM entry_words WHERE entry_words MATCH ?1");
                counted.bind(1, sql.match);
                if ((rc = counted.step()) != SQLITE_ROW) return impl_->Fail(rc);
                matches = counted.integer(0);
            } else {
                // Few: each looked up by its id under the other filters,
                // then put in the list's order here.
                Filter rest = filter;
                rest.text.clear();
                const FilterSql plain = BuildFilter(rest, impl_->Hidden(), impl_->version);
                Stmt one(impl_->db.get(),
                         SummarySelect(impl_->version) + plain.where + " AND e.id = ?6");
                std::vector<Summary> rows;
                for (const std::int64_t id : matched) {
                    one.reset();
                    plain.Bind(one);
                    one.bind(6, id);
                    rc = one.step();
                    if (rc == SQLITE_ROW)
                        rows.push_back(SummaryOf(one));
                    else if (rc != SQLITE_DONE)
                        return impl_->Fail(rc);
                }
                std::sort(rows.begin(), rows.end(), [](const Summary& a, const Summary& b) {
                    return a.createdUnix != b.createdUnix ? a.createdUnix > b.createdUnix
                                                          : a.id > b.id;
                });
                listing.total = static_cast<std::int64_t>(rows.size());
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (rows[i].id == find) listing.rowOfFind = static_cast<std::int64_t>(i);
                if (rows.size() > static_cast<std::size_t>(firstRows)) rows.resize(firstRows);
                listing.first = std::move(rows);
                return {};
            }
        }
        if (dense) {
            Filter rest = filter;
            rest.text.clear();
            const FilterSql plain = BuildFilter(rest, impl_->Hidden(), impl_->version);
            Stmt walk(impl_->db.get(), SummarySelect(impl_->version) + plain.where +
                                           " ORDER BY e.created DESC, e.id DESC");
            plain.Bind(walk);
            const bool wordsOnly = OnlyWords(filter);
            MatchesFromNewest matched(impl_->db.get(), sql.match);
            int found = SQLITE_OK;
            // An open entry the search does not find is not looked for to
            // the journal's end.
            const bool seek = find != 0 && matched.Finds(find, found);
            if (found != SQLITE_OK) return impl_->Fail(found);
            std::int64_t row = 0;
            while ((rc = walk.step()) == SQLITE_ROW) {
                const std::int64_t id = walk.integer(0);
                const bool in = matched.Finds(id, found);
                if (found != SQLITE_OK) return impl_->Fail(found);
                if (!in) continue;
                if (row < firstRows) listing.first.push_back(SummaryOf(walk));
                if (id == find) listing.rowOfFind = row;
                ++row;
                // Past the first screen and the open entry, only the total
                // is wanted, and the index gives it when nothing else filters.
                if (wordsOnly && row >= firstRows && (!seek || listing.rowOfFind >= 0)) break;
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return impl_->Fail(rc);
            if (rc == SQLITE_DONE) {
                listing.total = row;
                return {};
            }
            std::int64_t hiddenMatched = 0;
            for (const std::int64_t id : impl_->Hidden()) {
                if (matched.Finds(id, found)) ++hiddenMatched;
                if (found != SQLITE_OK) return impl_->Fail(found);
            }
            listing.total = matches - hiddenMatched;
            return {};
        }

        Stmt first(impl_->db.get(), SummarySelect(impl_->version) + sql.where +
                                        " ORDER BY e.created DESC, e.id DESC LIMIT ?6");
        sql.Bind(first);
        first.bind(6, std::int64_t{firstRows});
        while ((rc = first.step()) == SQLITE_ROW) listing.first.push_back(SummaryOf(first));
        if (rc != SQLITE_DONE) return impl_->Fail(rc);

        Stmt count(impl_->db.get(), "SELECT count(*) FROM entry e WHERE " + sql.where);
        sql.Bind(count);
        if ((rc = count.step()) != SQLITE_ROW) return impl_->Fail(rc);
        listing.total = count.integer(0);
        if (find == 0) return {};

        // Where the entry stands: how many matching entries come before it
        // in the list's order (newer, or as new with a larger id).
        Stmt before(
            impl_->db.get(),
            "SELECT (SELECT count(*) FROM entry e WHERE " + sql.where +
                " AND (e.created > f.created OR (e.created = f.created AND e.id > f.id)))"
                " FROM entry f WHERE f.id = ?6 AND f.id IN (SELECT e.id FROM entry e WHERE " +
                sql.where + " AND e.id = ?6)");
        sql.Bind(before);
        before.bind(6, find);
        rc = before.step();
        if (rc == SQLITE_ROW) listing.rowOfFind = before.integer(0);
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return listing;
}

Result<std::int64_t> Store::Count(const Filter& filter) const {
    std::int64_t count = 0;
    Status read = impl_->Read([&]() -> Failure {
        const FilterSql sql = impl_->FilterOf(filter);
        Stmt stmt(impl_->db.get(), "SELECT count(*) FROM entry e WHERE " + sql.where);
        sql.Bind(stmt);
        const int rc = stmt.step();
        if (rc != SQLITE_ROW) return impl_->Fail(rc);
        count = stmt.integer(0);
        return {};
    });
    if (!read) return read.failure();
    return count;
}

Result<std::array<int, kJournalCards>> Store::CardCounts(const Filter& filter) const {
    std::array<int, kJournalCards> counts{};
    Status read = impl_->Read([&]() -> Failure {
        const FilterSql sql = impl_->FilterOf(filter);
        // Counted from the list's copy of the cards: one narrow row per
        // entry instead of a join over every card drawn.
        Stmt stmt(impl_->db.get(), "SELECT e.cards FROM entry e WHERE " + sql.where);
        sql.Bind(stmt);
        int rc = SQLITE_ROW;
        while ((rc = stmt.step()) == SQLITE_ROW) CountCards(stmt.textView(0), counts);
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return counts;
}

}  // namespace ovlanta::journal
