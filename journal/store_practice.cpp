// The practice kept around the readings: for whom, whether it came true,
// tags, the card of the day, and the reader's own notes on each card.
#include <new>
#include <string>

#include "journal/entry_rules.h"
#include "journal/search_words.h"
#include "journal/store_impl.h"

namespace ovlanta::journal {
namespace {

// Shared wording for a missing entry, so every path that fails to find one reports it the same
// way.
Failure NoEntryFailure(const std::string& path, std::int64_t id) {
    return {Fault::NoEntry, path, "no entry " + std::to_string(id)};
}

}  // namespace

// An optimistic read-modify-write. It loads the entry, refuses if its revision is not the
// caller's, applies change, validates the result, stamps the time, and rewrites the whole entry
// through WriteEntry, which redoes its index terms, tags and cards. For example, revision 4
// matching stores 5 and returns 5.
Result<std::int64_t> Store::Impl::Edit(std::int64_t id, std::int64_t revision,
                                       const std::function<void(Entry&)>& change) {
    sqlite3* handle = db.get();
    Status written;
    try {
        written = Write([&]() -> Failure {
            Entry entry;
            {
                Stmt row(handle, EntrySelect("WHERE e.id = ?1"));
                row.bind(1, id);
                int rc = row.step();
                if (rc == SQLITE_DONE) return NoEntryFailure(path, id);
                if (rc != SQLITE_ROW) return Fail(rc);
                rc = ReadEntry(handle, row, entry);
                if (rc != SQLITE_OK) return Fail(rc);
            }
            // Another window or program saved first, so the caller's change would be applied to
            // text it never saw.
            if (entry.revision != revision) return StaleFailure(path, id, entry.revision, revision);
            change(entry);
            // Validation runs after change, so an invalid edit is refused before anything is
            // written.
            if (std::string why = CheckEntry(entry, false); !why.empty())
                return {Fault::Invalid, path, why};
            entry.updatedUnix = Now();
            entry.revision = revision + 1;
            const int rc = WriteEntry(handle, entry, true);
            return rc == SQLITE_OK ? Failure{} : Fail(rc);
        });
    } catch (const std::bad_alloc&) {
        written = Failure{Fault::Io, path, "out of memory"};
    }
    if (!written) return written.failure();
    Unmark(id);
    Notify();
    return revision + 1;
}

// Each setter replaces one whole field through Edit and returns the new revision.
Result<std::int64_t> Store::SetQuerent(std::int64_t id, std::int64_t revision,
                                       const std::string& name) {
    return impl_->Edit(id, revision, [&](Entry& e) { e.querent = name; });
}

Result<std::int64_t> Store::SetTags(std::int64_t id, std::int64_t revision,
                                    const std::vector<std::string>& tags) {
    return impl_->Edit(id, revision, [&](Entry& e) { e.tags = tags; });
}

Result<std::int64_t> Store::SetOutcome(std::int64_t id, std::int64_t revision, Outcome outcome,
                                       const std::string& note) {
    return impl_->Edit(id, revision, [&](Entry& e) {
        e.outcome = outcome;
        e.outcomeNote = note;
    });
}

Result<std::int64_t> Store::SetEveningNote(std::int64_t id, std::int64_t revision,
                                           const std::string& text) {
    return impl_->Edit(id, revision, [&](Entry& e) { e.eveningNote = text; });
}

// Finds the entry kept for a date. A journal below version 5 has no day cards, so the answer is
// NoEntry.
Result<Entry> Store::DayCard(const std::string& date) const {
    if (impl_->version < 5) return Failure{Fault::NoEntry, impl_->path, "no card of the day"};
    Entry entry;
    Status read = impl_->Read([&]() -> Failure {
        Stmt stmt(impl_->db.get(), impl_->EntrySelect("WHERE e.day = ?1"));
        stmt.bind(1, date);
        int rc = stmt.step();
        if (rc == SQLITE_DONE) return {Fault::NoEntry, impl_->path, "no card of the day " + date};
        if (rc != SQLITE_ROW) return impl_->Fail(rc);
        rc = ReadEntry(impl_->db.get(), stmt, entry);
        return rc == SQLITE_OK ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return entry;
}

// Saves a new card for a day unless the day already has one. If it does, entry is replaced by the
// stored card and DayTaken is returned. Neither taken nor the fall-through path reports success,
// so only Save can.
Status Store::SaveDayCard(Entry& entry) {
    if (!IsDay(entry.day) || entry.id != 0)
        return Failure{Fault::Invalid, impl_->path, "not a new card of a day"};
    const auto taken = [&]() -> Status {
        Result<Entry> held = DayCard(entry.day);
        if (!held) return held.failure();
        entry = std::move(*held);
        return Failure{Fault::DayTaken, impl_->path, "the day has its card"};
    };
    // taken never succeeds: a found card gives DayTaken, and any lookup error other than NoEntry
    // is passed on. Only NoEntry, meaning the day is free, lets the save go ahead.
    if (Status first = taken(); first.failure().kind != Fault::NoEntry) return first;
    Status saved = Save(entry);
    // Read-only and too-new journals cannot hold a card at all, so looking again could not explain
    // these failures.
    if (saved || saved.failure().kind == Fault::ReadOnly || saved.failure().kind == Fault::TooNew)
        return saved;
    // Another program drew the day's card between the look and the write:
    // the unique index refused this one, and theirs is the day's.
    if (Status again = taken(); again.failure().kind == Fault::DayTaken) return again;
    // The day is still free, so the save failed for some other reason and that failure stands.
    return saved;
}

// Checks the card number with empty text, then reads the reader's note. A missing row, or a
// journal below version 5, leaves the note's text and revision at their defaults.
Result<CardNote> Store::LoadCardNote(int card) const {
    CardNote note;
    note.card = card;
    if (std::string why = CheckCardNote(card, {}); !why.empty())
        return Failure{Fault::Invalid, impl_->path, why};
    if (impl_->version < 5) return note;
    Status read = impl_->Read([&]() -> Failure {
        Stmt stmt(impl_->db.get(), "SELECT text, revision FROM card_note WHERE card = ?1");
        stmt.bind(1, std::int64_t{card});
        const int rc = stmt.step();
        if (rc == SQLITE_ROW) {
            note.text = stmt.text(0);
            note.revision = stmt.integer(1);
        } else if (rc != SQLITE_DONE) {
            return impl_->Fail(rc);
        }
        return {};
    });
    if (!read) return read.failure();
    return note;
}

// A missing note counts as revision 0. So the first write must pass 0 and stores 1, and each later
// write must pass the revision last returned. INSERT OR REPLACE writes the row whether or not one
// exists.
Result<std::int64_t> Store::SetCardNote(int card, std::int64_t revision, const std::string& text) {
    if (std::string why = CheckCardNote(card, text); !why.empty())
        return Failure{Fault::Invalid, impl_->path, why};
    sqlite3* db = impl_->db.get();
    Status written = impl_->Write([&]() -> Failure {
        Stmt find(db, "SELECT revision FROM card_note WHERE card = ?1");
        find.bind(1, std::int64_t{card});
        int rc = find.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return impl_->Fail(rc);
        const std::int64_t held = rc == SQLITE_ROW ? find.integer(0) : 0;
        if (held != revision)
            return {Fault::Stale, impl_->path,
                    "the note on card " + std::to_string(card) + " is at revision " +
                        std::to_string(held) + ", not " + std::to_string(revision)};
        Stmt put(db, "INSERT OR REPLACE INTO card_note(card, text, revision) VALUES (?1, ?2, ?3)");
        put.bind(1, std::int64_t{card}).bind(2, text).bind(3, revision + 1);
        rc = put.step();
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!written) return written.failure();
    impl_->Notify();
    return revision + 1;
}

// Returns the cards, in ascending order, whose notes match what was typed. Typed input that yields
// no search terms finds nothing and queries nothing.
Result<std::vector<int>> Store::FindCardNotes(const std::string& typed) const {
    std::vector<int> cards;
    if (impl_->version < 5 || SearchQuery(typed).empty()) return cards;
    // Twenty-two notes at most: each is matched here, by the index's own rule.
    Status read = impl_->Read([&]() -> Failure {
        Stmt stmt(impl_->db.get(), "SELECT card, text FROM card_note ORDER BY card");
        int rc = SQLITE_ROW;
        while ((rc = stmt.step()) == SQLITE_ROW) {
            if (SearchFinds(typed, stmt.textView(1)))
                cards.push_back(static_cast<int>(stmt.integer(0)));
        }
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return cards;
}

namespace {

// Runs a query of one text column and collects it. A journal below version 5 gives an empty list.
Result<std::vector<std::string>> Names(const Store::Impl& impl, const char* sql) {
    std::vector<std::string> names;
    if (impl.version < 5) return names;
    Status read = impl.Read([&]() -> Failure {
        Stmt stmt(impl.db.get(), sql);
        int rc = SQLITE_ROW;
        while ((rc = stmt.step()) == SQLITE_ROW) names.push_back(stmt.text(0));
        // Fail is not const while Impl is held const here, hence the cast.
        return rc == SQLITE_DONE ? Failure{} : const_cast<Store::Impl&>(impl).Fail(rc);
    });
    if (!read) return read.failure();
    return names;
}

}  // namespace

Result<std::vector<std::string>> Store::Querents() const {
    // From the querent index: one step per name, however many readings.
    return Names(*impl_,
                 "SELECT querent FROM entry WHERE querent IS NOT NULL GROUP BY querent "
                 "ORDER BY max(created) DESC LIMIT 500");
}

// Most-used tags come first, with ties in name order, up to 1000.
Result<std::vector<std::string>> Store::Tags() const {
    return Names(*impl_,
                 "SELECT tag FROM entry_tag GROUP BY tag ORDER BY count(*) DESC, tag LIMIT 1000");
}

}  // namespace ovlanta::journal
