// Writing entries: one saved whole, one text set, some removed, each with its search terms.
#include <new>
#include <string>

#include "journal/entry_rules.h"
#include "journal/schema.h"
#include "journal/search_words.h"
#include "journal/store_impl.h"

namespace ovlanta::journal {
namespace {

// Only the card numbers, in spread order, for building the names text.
std::vector<int> CardNumbers(const std::vector<Card>& cards) {
    std::vector<int> numbers;
    numbers.reserve(cards.size());
    for (const Card& card : cards) numbers.push_back(card.card);
    return numbers;
}

// "16,3,22": the list's copy of the card numbers.
std::string CardList(const std::vector<Card>& cards) {
    // Separators go only between numbers, so no cards gives an empty string.
    std::string text;
    for (const Card& card : cards) {
        if (!text.empty()) text += ',';
        text += std::to_string(card.card);
    }
    return text;
}

// Lets a finished statement read as success, so each write step can be checked with one test
// against SQLITE_OK.
int Done(int rc) {
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int RunWithId(sqlite3* db, const char* sql, std::int64_t id) {
    Stmt stmt(db, sql);
    stmt.bind(1, id);
    return Done(stmt.step());
}

// The search index holds the terms of an entry's texts as they stand; an
// entry's terms are taken out before its texts change and put back after.
int IndexTerms(sqlite3* db, std::int64_t id, bool add) {
    // Reads the eight indexed texts of an entry and either adds their terms or issues the index's
    // 'delete' command with them. That command must be given the terms that were added, which is
    // why removal runs while the old texts are still stored.
    Stmt texts(db,
               "SELECT e.question, b.notes, b.card_names, b.reading, e.querent, e.tags, "
               "b.outcome_note, b.evening FROM entry e "
               "JOIN entry_body b ON b.id = e.id WHERE e.id = ?1");
    texts.bind(1, id);
    const int rc = texts.step();
    // An entry with no row here, such as one already gone, has no terms to add or take out.
    if (rc == SQLITE_DONE) return SQLITE_OK;  // nothing of it indexed
    if (rc != SQLITE_ROW) return rc;
    std::vector<std::string_view> all;
    // The count of 8 matches the columns selected above.
    for (int column = 0; column < 8; ++column) all.push_back(texts.textView(column));
    const std::string terms = SearchTerms(all);
    Stmt index(db, add ? "INSERT INTO entry_words(rowid, words) VALUES (?1, ?2)"
                       : "INSERT INTO entry_words(entry_words, rowid, words) "
                         "VALUES ('delete', ?1, ?2)");
    index.bind(1, id).bind(2, terms);
    return Done(index.step());
}

}  // namespace

int IndexRemove(sqlite3* db, std::int64_t id) {
    return IndexTerms(db, id, false);
}

int IndexAdd(sqlite3* db, std::int64_t id) {
    return IndexTerms(db, id, true);
}

namespace {

// Binds parameters 2 to 16. Parameter 1, the id, is bound by the UPDATE alone, because the INSERT
// gives NULL and lets SQLite pick the id.
void BindRow(Stmt& stmt, const Entry& entry) {
    stmt.bind(2, entry.uid)
        .bind(3, entry.createdUnix)
        .bind(4, std::int64_t{entry.utcOffsetMinutes})
        .bind(5, entry.zone)
        .bind(6, std::int64_t{entry.spreadType})
        .bind(7, entry.spreadCaption)
        .bind(8, entry.question)
        .bind(9, std::int64_t{entry.manual ? 1 : 0})
        .bind(10, entry.updatedUnix)
        .bind(11, CardList(entry.cards))
        .bind(12, entry.revision)
        .bindOrNull(13, entry.querent)
        .bind(14, JoinTags(entry.tags))
        .bind(15, static_cast<std::int64_t>(entry.outcome))
        .bindOrNull(16, entry.day);
}

// card_names is computed from the card numbers, so the names shown and searched follow the cards
// rather than stored text.
void BindBody(Stmt& stmt, const Entry& entry) {
    stmt.bind(1, entry.id)
        .bind(2, entry.notes)
        .bind(3, entry.reading)
        .bind(4, CardNamesText(CardNumbers(entry.cards)))
        .bind(5, entry.outcomeNote)
        .bind(6, entry.eveningNote);
}

// The tag rows of an entry, as its tags now stand.
int WriteTags(sqlite3* db, const Entry& entry, bool exists) {
    int rc =
        exists ? RunWithId(db, "DELETE FROM entry_tag WHERE entry_id = ?1", entry.id) : SQLITE_OK;
    Stmt tag(db, "INSERT INTO entry_tag(entry_id, tag) VALUES (?1, ?2)");
    for (const std::string& name : entry.tags) {
        if (rc != SQLITE_OK) break;
        tag.reset();
        tag.bind(1, entry.id).bind(2, name);
        rc = Done(tag.step());
    }
    return rc;
}

}  // namespace

// Writes an entry and everything derived from it, and returns a SQLite code. An existing entry has
// its index terms taken out before its texts change, its row and body updated, and its card rows
// deleted. A new entry is inserted and gets its id. Tags, cards and index terms are then written.
// The first failure returns at once and leaves any undoing to the enclosing write.
int WriteEntry(sqlite3* db, Entry& entry, bool exists) {
    int rc = SQLITE_OK;
    if (exists) {
        rc = IndexRemove(db, entry.id);
        if (rc != SQLITE_OK) return rc;
        Stmt row(db,
                 "UPDATE entry SET uid = ?2, created = ?3, utc_offset = ?4, zone = ?5, "
                 "spread_type = ?6, spread_caption = ?7, question = ?8, manual = ?9, "
                 "updated = ?10, cards = ?11, revision = ?12, querent = ?13, tags = ?14, "
                 "outcome = ?15, day = ?16 WHERE id = ?1");
        row.bind(1, entry.id);
        BindRow(row, entry);
        rc = Done(row.step());
        if (rc != SQLITE_OK) return rc;
        Stmt body(db,
                  "UPDATE entry_body SET notes = ?2, reading = ?3, card_names = ?4, "
                  "outcome_note = ?5, evening = ?6 WHERE id = ?1");
        BindBody(body, entry);
        rc = Done(body.step());
        if (rc == SQLITE_OK) rc = RunWithId(db, "DELETE FROM card WHERE entry_id = ?1", entry.id);
    } else {
        // A backup brings revision 0 or less.
        if (entry.revision < 1) entry.revision = 1;  // what a backup brings starts afresh
        Stmt row(db,
                 "INSERT INTO entry(id, uid, created, utc_offset, zone, spread_type, "
                 "spread_caption, question, manual, updated, cards, revision, querent, tags, "
                 "outcome, day) "
                 "VALUES (NULL, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                 "?16)");
        BindRow(row, entry);
        rc = Done(row.step());
        if (rc != SQLITE_OK) return rc;
        // The body, tags and cards all need the id that the row insert has just assigned.
        entry.id = sqlite3_last_insert_rowid(db);
        Stmt body(db,
                  "INSERT INTO entry_body(id, notes, reading, card_names, outcome_note, evening) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        BindBody(body, entry);
        rc = Done(body.step());
    }
    if (rc == SQLITE_OK) rc = WriteTags(db, entry, exists);
    if (rc != SQLITE_OK) return rc;
    // seq is the card's index in the spread. For example, three cards are stored with seq 0, 1 and
    // 2.
    Stmt card(db, "INSERT INTO card(entry_id, seq, place, card) VALUES (?1, ?2, ?3, ?4)");
    for (std::size_t i = 0; i < entry.cards.size(); ++i) {
        card.reset();
        card.bind(1, entry.id)
            .bind(2, static_cast<std::int64_t>(i))
            .bind(3, std::int64_t{entry.cards[i].place})
            .bind(4, std::int64_t{entry.cards[i].card});
        rc = Done(card.step());
        if (rc != SQLITE_OK) return rc;
    }
    // Terms are added last, so they are taken from the texts as now stored.
    return IndexAdd(db, entry.id);
}

namespace {
// The save's one transaction; throws only what SQLite's wrappers throw
// (std::bad_alloc).
Status SaveIn(Store::Impl& impl, sqlite3* db, Entry& entry);
}  // namespace

// Validates, then saves in one write. Any failure, including running out of memory, restores the
// entry exactly as passed in.
Status Store::Save(Entry& entry) {
    const std::string why = CheckEntry(entry, false);
    if (!why.empty()) return Failure{Fault::Invalid, impl_->path, why};
    const Entry before = entry;
    sqlite3* db = impl_->db.get();
    Status saved;
    try {
        saved = SaveIn(*impl_, db, entry);
    } catch (const std::bad_alloc&) {
        saved = Failure{Fault::Io, impl_->path, "out of memory"};
    }
    if (!saved) {
        // A save that did not happen leaves the entry as it was, so that
        // saving it again once the cause is gone does the same thing.
        entry = before;
        return saved;
    }
    // The two ids differ when an entry removed meanwhile is saved as a new one, and both must be
    // unmarked.
    impl_->Unmark(before.id);
    impl_->Unmark(entry.id);
    impl_->Notify();
    return saved;
}

namespace {

// An empty stored uid is taken to mean no stored row. With no stored row, the entry is written as
// new with revision 1 and keeps or gains a uid. Otherwise its revision must match the stored one
// and becomes one higher.
Status SaveIn(Store::Impl& impl, sqlite3* db, Entry& entry) {
    return impl.Write([&]() -> Failure {
        entry.updatedUnix = Now();
        // A createdUnix of 0 means never created, so creation takes the save time.
        if (entry.createdUnix == 0) entry.createdUnix = entry.updatedUnix;
        std::string storedUid;
        std::int64_t storedRevision = 0;
        if (entry.id != 0) {
            Stmt find(db, "SELECT uid, revision FROM entry WHERE id = ?1");
            find.bind(1, entry.id);
            const int rc = find.step();
            if (rc == SQLITE_ROW) {
                storedUid = find.text(0);
                storedRevision = find.integer(1);
            } else if (rc != SQLITE_DONE) {
                return impl.Fail(rc);
            }
        }
        if (!storedUid.empty()) {
            if (entry.revision != storedRevision)
                return StaleFailure(impl.path, entry.id, storedRevision, entry.revision);
            entry.uid = storedUid;  // an entry keeps the uid it was made with
            entry.revision = storedRevision + 1;
        } else {
            entry.revision = 1;
            // New, or removed meanwhile (by another window or program): the
            // reading is kept as a new entry rather than lost.
            if (entry.uid.empty()) entry.uid = NewUid();
            // NewUid gives an empty uid when it has no randomness, and the entry is then not
            // written.
            if (entry.uid.empty()) return Failure{Fault::Io, impl.path, "no random source"};
        }
        const int rc = WriteEntry(db, entry, !storedUid.empty());
        return rc == SQLITE_OK ? Failure{} : impl.Fail(rc);
    });
}

// Sets one text column with the same revision check as a full save. It touches only that text, the
// index terms, the timestamp and the revision, and never the cards or tags. The probe holds just
// this text, so CheckEntry judges it alone. The length limit is tested first and gives its own
// reason.
Result<std::int64_t> SetText(Store::Impl& impl, std::int64_t id, std::int64_t revision,
                             const char* column, const std::string& value, std::size_t maxBytes) {
    Entry probe;  // reuse the entry rules for the one field
    probe.spreadType = 9;
    if (std::string_view(column) == "question")
        probe.question = value;
    else
        probe.notes = value;
    const std::string why = value.size() > maxBytes ? "too long" : CheckEntry(probe, false);
    if (!why.empty()) return Failure{Fault::Invalid, impl.path, why};
    sqlite3* db = impl.db.get();
    const bool inBody = std::string_view(column) == "notes";
    Status written = impl.Write([&]() -> Failure {
        Stmt find(db, "SELECT revision FROM entry WHERE id = ?1");
        find.bind(1, id);
        int rc = find.step();
        if (rc == SQLITE_DONE)
            return Failure{Fault::NoEntry, impl.path, "no entry " + std::to_string(id)};
        if (rc != SQLITE_ROW) return impl.Fail(rc);
        if (find.integer(0) != revision)
            return StaleFailure(impl.path, id, find.integer(0), revision);
        rc = IndexRemove(db, id);
        if (rc == SQLITE_OK) {
            // The column name goes into the SQL text. SetQuestion and SetNotes are the only
            // callers shown, and each passes a fixed literal.
            Stmt text(db, std::string("UPDATE ") + (inBody ? "entry_body" : "entry") + " SET " +
                              column + " = ?2 WHERE id = ?1");
            text.bind(1, id).bind(2, value);
            rc = Done(text.step());
        }
        // The revision is bumped only when the text update succeeded, so a failed set leaves the
        // revision the caller holds still valid.
        if (rc == SQLITE_OK) {
            Stmt stamp(db, "UPDATE entry SET updated = ?2, revision = ?3 WHERE id = ?1");
            stamp.bind(1, id).bind(2, Now()).bind(3, revision + 1);
            rc = Done(stamp.step());
        }
        if (rc == SQLITE_OK) rc = IndexAdd(db, id);
        return rc == SQLITE_OK ? Failure{} : impl.Fail(rc);
    });
    if (!written) return written.failure();
    impl.Unmark(id);
    impl.Notify();
    return revision + 1;
}

}  // namespace

Result<std::int64_t> Store::SetQuestion(std::int64_t id, std::int64_t revision,
                                        const std::string& text) {
    return SetText(*impl_, id, revision, "question", text, kMaxQuestionBytes);
}

Result<std::int64_t> Store::SetNotes(std::int64_t id, std::int64_t revision,
                                     const std::string& text) {
    return SetText(*impl_, id, revision, "notes", text, kMaxNotesBytes);
}

// Removes entries in one write. Each entry's index terms go first, while its texts still exist,
// then its dependent rows, then the entry row itself. An id with no entry matches nothing and does
// not fail.
Status Store::Remove(const std::vector<std::int64_t>& ids) {
    Status removed = impl_->Write([&]() -> Failure {
        sqlite3* db = impl_->db.get();
        for (const std::int64_t id : ids) {
            int rc = IndexRemove(db, id);
            for (const char* sql :
                 {"DELETE FROM photo WHERE entry_id = ?1", "DELETE FROM card WHERE entry_id = ?1",
                  "DELETE FROM entry_tag WHERE entry_id = ?1",
                  "DELETE FROM entry_body WHERE id = ?1", "DELETE FROM entry WHERE id = ?1"}) {
                // Once rc fails, the remaining deletes are skipped and the whole removal fails.
                if (rc == SQLITE_OK) rc = RunWithId(db, sql, id);
            }
            if (rc != SQLITE_OK) return impl_->Fail(rc);
        }
        return {};
    });
    // Marks are cleared and listeners notified only after every id has gone.
    if (removed) {
        for (const std::int64_t id : ids) impl_->Unmark(id);
        impl_->Notify();
    }
    return removed;
}

}  // namespace ovlanta::journal
