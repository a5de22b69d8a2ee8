// The journal's writes and reads on an open store.
#include <ctime>
#include <string>

#include "journal/entry_rules.h"
#include "journal/schema.h"
#include "journal/store_impl.h"

namespace ovlanta::journal {
namespace {

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::vector<int> CardNumbers(const std::vector<Card>& cards) {
    std::vector<int> numbers;
    numbers.reserve(cards.size());
    for (const Card& card : cards) numbers.push_back(card.card);
    return numbers;
}

constexpr const char* kEntryColumns =
    "e.id, e.uid, e.created, e.utc_offset, e.zone, e.spread_type, e.spread_caption, e.question, "
    "e.notes, e.reading, e.manual, e.updated";

}  // namespace

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

const std::string& Store::Path() const {
    return impl_->path;
}
bool Store::ReadOnly() const {
    return impl_->readOnly;
}

// Writes the entry's row and cards; used by Save and by the backup import.
// The caller holds the write transaction.
int InsertEntry(sqlite3* db, Entry& entry) {
    Stmt insert(db,
                "INSERT INTO entry(uid, created, utc_offset, zone, spread_type, spread_caption, "
                "question, notes, reading, manual, updated, card_names) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    insert.bind(1, entry.uid)
        .bind(2, entry.createdUnix)
        .bind(3, std::int64_t{entry.utcOffsetMinutes})
        .bind(4, entry.zone)
        .bind(5, std::int64_t{entry.spreadType})
        .bind(6, entry.spreadCaption)
        .bind(7, entry.question)
        .bind(8, entry.notes)
        .bind(9, entry.reading)
        .bind(10, std::int64_t{entry.manual ? 1 : 0})
        .bind(11, entry.updatedUnix)
        .bind(12, CardNamesText(CardNumbers(entry.cards)));
    int rc = insert.step();
    if (rc != SQLITE_DONE) return rc;
    entry.id = sqlite3_last_insert_rowid(db);
    return SQLITE_OK;
}

int InsertCards(sqlite3* db, const Entry& entry) {
    Stmt card(db, "INSERT INTO card(entry_id, seq, place, card) VALUES (?1, ?2, ?3, ?4)");
    for (std::size_t i = 0; i < entry.cards.size(); ++i) {
        card.reset();
        card.bind(1, entry.id)
            .bind(2, static_cast<std::int64_t>(i))
            .bind(3, std::int64_t{entry.cards[i].place})
            .bind(4, std::int64_t{entry.cards[i].card});
        const int rc = card.step();
        if (rc != SQLITE_DONE) return rc;
    }
    return SQLITE_OK;
}

Status Store::Save(Entry& entry) {
    const std::string why = CheckEntry(entry, false);
    if (!why.empty()) return Failure{Fault::Invalid, impl_->path, why};
    const Entry before = entry;
    sqlite3* db = impl_->db.get();
    Status saved = impl_->Write([&]() -> Failure {
        entry.updatedUnix = Now();
        if (entry.createdUnix == 0) entry.createdUnix = entry.updatedUnix;
        std::string storedUid;
        if (entry.id != 0) {
            Stmt find(db, "SELECT uid FROM entry WHERE id = ?1");
            find.bind(1, entry.id);
            const int rc = find.step();
            if (rc == SQLITE_ROW)
                storedUid = find.text(0);
            else if (rc != SQLITE_DONE)
                return impl_->Fail(rc);
        }
        int rc = SQLITE_OK;
        if (!storedUid.empty()) {
            entry.uid = storedUid;  // an entry keeps the uid it was made with
            Stmt update(db,
                        "UPDATE entry SET created = ?2, utc_offset = ?3, zone = ?4, "
                        "spread_type = ?5, spread_caption = ?6, question = ?7, notes = ?8, "
                        "reading = ?9, manual = ?10, updated = ?11, card_names = ?12 "
                        "WHERE id = ?1");
            update.bind(1, entry.id)
                .bind(2, entry.createdUnix)
                .bind(3, std::int64_t{entry.utcOffsetMinutes})
                .bind(4, entry.zone)
                .bind(5, std::int64_t{entry.spreadType})
                .bind(6, entry.spreadCaption)
                .bind(7, entry.question)
                .bind(8, entry.notes)
                .bind(9, entry.reading)
                .bind(10, std::int64_t{entry.manual ? 1 : 0})
                .bind(11, entry.updatedUnix)
                .bind(12, CardNamesText(CardNumbers(entry.cards)));
            rc = update.step();
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            if (rc == SQLITE_OK) {
                Stmt clear(db, "DELETE FROM card WHERE entry_id = ?1");
                clear.bind(1, entry.id);
                rc = clear.step();
                rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            }
        } else {
            // New, or removed meanwhile (by another window or program): the
            // reading is kept as a new entry rather than lost.
            if (entry.uid.empty()) entry.uid = NewUid();
            if (entry.uid.empty()) return Failure{Fault::Io, impl_->path, "no random source"};
            rc = InsertEntry(db, entry);
        }
        if (rc == SQLITE_OK) rc = InsertCards(db, entry);
        return rc == SQLITE_OK ? Failure{} : impl_->Fail(rc);
    });
    if (!saved) {
        // A save that did not happen leaves the entry as it was, so that
        // saving it again once the cause is gone does the same thing.
        entry = before;
    }
    return saved;
}

namespace {

Status SetText(Store::Impl& impl, std::int64_t id, const char* column, const std::string& text,
               std::size_t maxBytes) {
    Entry probe;  // reuse the entry rules for the one field
    probe.spreadType = 9;
    if (std::string_view(column) == "question")
        probe.question = text;
    else
        probe.notes = text;
    const std::string why = text.size() > maxBytes ? "too long" : CheckEntry(probe, false);
    if (!why.empty()) return Failure{Fault::Invalid, impl.path, why};
    return impl.Write([&]() -> Failure {
        Stmt update(impl.db.get(), std::string("UPDATE entry SET ") + column +
                                       " = ?2, updated = ?3 WHERE id = ?1");
        update.bind(1, id).bind(2, text).bind(3, Now());
        const int rc = update.step();
        if (rc != SQLITE_DONE) return impl.Fail(rc);
        if (sqlite3_changes(impl.db.get()) == 0)
            return Failure{Fault::NoEntry, impl.path, "no entry " + std::to_string(id)};
        return {};
    });
}

}  // namespace

Status Store::SetQuestion(std::int64_t id, const std::string& text) {
    return SetText(*impl_, id, "question", text, kMaxQuestionBytes);
}

Status Store::SetNotes(std::int64_t id, const std::string& text) {
    return SetText(*impl_, id, "notes", text, kMaxNotesBytes);
}

Status Store::Remove(const std::vector<std::int64_t>& ids) {
    return impl_->Write([&]() -> Failure {
        Stmt remove(impl_->db.get(), "DELETE FROM entry WHERE id = ?1");
        for (const std::int64_t id : ids) {
            remove.reset();
            remove.bind(1, id);
            const int rc = remove.step();
            if (rc != SQLITE_DONE) return impl_->Fail(rc);
        }
        return {};
    });
}

Result<std::vector<Summary>> Store::Query(const Filter& filter, int limit, int offset) const {
    const FilterSql sql = BuildFilter(filter);
    std::vector<Summary> rows;
    Status read = impl_->Read([&]() -> Failure {
        Stmt stmt(impl_->db.get(),
                  "SELECT e.id, e.created, e.utc_offset, e.spread_type, e.spread_caption, "
                  "e.question, e.manual, (SELECT group_concat(card) FROM (SELECT card FROM card "
                  "WHERE entry_id = e.id ORDER BY seq)) FROM entry e WHERE " +
                      sql.where + " ORDER BY e.created DESC, e.id DESC LIMIT ?6 OFFSET ?7");
        sql.Bind(stmt);
        stmt.bind(6, std::int64_t{limit > 0 ? limit : -1}).bind(7, std::int64_t{offset});
        int rc = SQLITE_ROW;
        while ((rc = stmt.step()) == SQLITE_ROW) {
            Summary s;
            s.id = stmt.integer(0);
            s.createdUnix = stmt.integer(1);
            s.utcOffsetMinutes = static_cast<int>(stmt.integer(2));
            s.spreadType = static_cast<int>(stmt.integer(3));
            s.spreadCaption = stmt.text(4);
            s.question = stmt.text(5);
            s.manual = stmt.integer(6) != 0;
            const std::string cards = stmt.text(7);
            int number = 0;
            for (const char c : cards) {
                if (c == ',') {
                    s.cards.push_back(number);
                    number = 0;
                } else {
                    number = number * 10 + (c - '0');
                }
            }
            if (!cards.empty()) s.cards.push_back(number);
            rows.push_back(std::move(s));
        }
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return rows;
}

Result<std::int64_t> Store::Count(const Filter& filter) const {
    const FilterSql sql = BuildFilter(filter);
    std::int64_t count = 0;
    Status read = impl_->Read([&]() -> Failure {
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
    const FilterSql sql = BuildFilter(filter);
    std::array<int, kJournalCards> counts{};
    Status read = impl_->Read([&]() -> Failure {
        Stmt stmt(impl_->db.get(),
                  "SELECT k.card, count(*) FROM card k JOIN entry e ON e.id = k.entry_id WHERE " +
                      sql.where + " GROUP BY k.card");
        sql.Bind(stmt);
        int rc = SQLITE_ROW;
        while ((rc = stmt.step()) == SQLITE_ROW) {
            const auto card = stmt.integer(0);
            if (card >= 1 && card <= kJournalCards)
                counts[static_cast<std::size_t>(card - 1)] = static_cast<int>(stmt.integer(1));
        }
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return counts;
}

// Reads the entry the statement's current row holds (kEntryColumns) and its
// cards. The caller holds a read transaction.
int ReadEntry(sqlite3* db, Stmt& row, Entry& e) {
    e.id = row.integer(0);
    e.uid = row.text(1);
    e.createdUnix = row.integer(2);
    e.utcOffsetMinutes = static_cast<int>(row.integer(3));
    e.zone = row.text(4);
    e.spreadType = static_cast<int>(row.integer(5));
    e.spreadCaption = row.text(6);
    e.question = row.text(7);
    e.notes = row.text(8);
    e.reading = row.text(9);
    e.manual = row.integer(10) != 0;
    e.updatedUnix = row.integer(11);
    Stmt cards(db, "SELECT place, card FROM card WHERE entry_id = ?1 ORDER BY seq");
    cards.bind(1, e.id);
    int rc = SQLITE_ROW;
    while ((rc = cards.step()) == SQLITE_ROW) {
        e.cards.push_back({static_cast<int>(cards.integer(0)), static_cast<int>(cards.integer(1))});
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string EntrySelect(const char* tail) {
    return std::string("SELECT ") + kEntryColumns + " FROM entry e " + tail;
}

Result<Entry> Store::Load(std::int64_t id) const {
    Entry entry;
    Status read = impl_->Read([&]() -> Failure {
        Stmt stmt(impl_->db.get(), EntrySelect("WHERE e.id = ?1"));
        stmt.bind(1, id);
        int rc = stmt.step();
        if (rc == SQLITE_DONE)
            return Failure{Fault::NoEntry, impl_->path, "no entry " + std::to_string(id)};
        if (rc != SQLITE_ROW) return impl_->Fail(rc);
        rc = ReadEntry(impl_->db.get(), stmt, entry);
        return rc == SQLITE_OK ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return entry;
}

}  // namespace ovlanta::journal
