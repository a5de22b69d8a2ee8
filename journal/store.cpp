// The Store itself, the helpers its files share, and reading an entry.
#include <ctime>
#include <string>

#include "journal/store_impl.h"

namespace ovlanta::journal {

// Returns the wall-clock time as whole seconds since the Unix epoch, widened to 64 bits.
std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

Failure StaleFailure(const std::string& path, std::int64_t id, std::int64_t held,
                     std::int64_t named) {
    // For example, id 7 held at 4 and named 3 gives "entry 7 is at revision 4, not 3".
    return {Fault::Stale, path,
            "entry " + std::to_string(id) + " is at revision " + std::to_string(held) + ", not " +
                std::to_string(named)};
}

// Puts a newline between tags but none after the last, so {"a", "b"} becomes "a\nb" and an empty
// list becomes an empty string.
std::string JoinTags(const std::vector<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags) {
        if (!text.empty()) text += '\n';
        text += tag;
    }
    return text;
}

std::vector<std::string> SplitTags(std::string_view text) {
    std::vector<std::string> tags;
    while (!text.empty()) {
        // find returns npos when no newline is left, so min clamps the end to the rest of the
        // text. Then remove_prefix drops the tag and its newline, or just the tag at the end. For
        // example, "a\n\nb" gives {"a", "", "b"}, and "a\n" gives {"a"}.
        const std::size_t end = std::min(text.find('\n'), text.size());
        tags.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return tags;
}

namespace {

// Column order is positional. ReadEntry reads indices 0 to 11 from these, and the trailing comma
// lets the revision column follow at 12.
constexpr const char* kEntryColumns =
    "e.id, e.uid, e.created, e.utc_offset, e.zone, e.spread_type, e.spread_caption, e.question, "
    "b.notes, b.reading, e.manual, e.updated, ";
// A journal of version 2 opened read-only has no revisions: each entry is at its first.
constexpr const char* kRevisionColumn = "e.revision";
constexpr const char* kNoRevisionColumn = "1";
// Nor one older than 5 the practice: what a new entry has.
constexpr const char* kPracticeColumns =
    ", e.querent, e.tags, e.outcome, b.outcome_note, e.day, b.evening";
constexpr const char* kNoPracticeColumns = ", NULL, '', 0, '', NULL, ''";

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
Fault Store::WhyReadOnly() const {
    return impl_->readOnlyWhy;
}

std::string Store::Impl::EntrySelect(const char* tail) const {
    return std::string("SELECT ") + kEntryColumns +
           (version >= 3 ? kRevisionColumn : kNoRevisionColumn) +
           (version >= 5 ? kPracticeColumns : kNoPracticeColumns) +
           " FROM entry e JOIN entry_body b ON b.id = e.id " + tail;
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
    e.revision = row.integer(12);
    e.querent = row.text(13);
    e.tags = SplitTags(row.textView(14));
    const std::int64_t outcome = row.integer(15);
    // Any stored outcome outside 0 to 3 is read as Unknown rather than cast.
    e.outcome = outcome >= 0 && outcome <= 3 ? static_cast<Outcome>(outcome) : Outcome::Unknown;
    e.outcomeNote = row.text(16);
    e.day = row.text(17);
    e.eveningNote = row.text(18);
    Stmt cards(db, "SELECT place, card FROM card WHERE entry_id = ?1 ORDER BY seq");
    cards.bind(1, e.id);
    int rc = SQLITE_ROW;
    while ((rc = cards.step()) == SQLITE_ROW) {
        e.cards.push_back({static_cast<int>(cards.integer(0)), static_cast<int>(cards.integer(1))});
    }
    // SQLITE_DONE means every card was read. Any other code is returned as it is, with the cards
    // read so far already in e.cards.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Result<Entry> Store::Load(std::int64_t id) const {
    Entry entry;
    // The entry's row and its cards are read inside one read transaction, so they come from the
    // same state of the file.
    Status read = impl_->Read([&]() -> Failure {
        Stmt stmt(impl_->db.get(), impl_->EntrySelect("WHERE e.id = ?1"));
        stmt.bind(1, id);
        int rc = stmt.step();
        if (rc == SQLITE_DONE)
            return Failure{Fault::NoEntry, impl_->path, "no entry " + std::to_string(id)};
        if (rc != SQLITE_ROW) return impl_->Fail(rc);
        rc = ReadEntry(impl_->db.get(), stmt, entry);
        return rc == SQLITE_OK ? Failure{} : impl_->Fail(rc);
    });
    // On failure the partly filled entry is dropped and only the failure is returned.
    if (!read) return read.failure();
    return entry;
}

}  // namespace ovlanta::journal
