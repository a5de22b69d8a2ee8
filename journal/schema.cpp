#include "journal/schema.h"

#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "deckformat/card_files.h"
#include "journal/journal.h"
#include "journal/search_words.h"
#include "journal/sqlite_db.h"

namespace ovlanta::journal {
namespace {

// Version 1: the entries, their long texts and their cards. Kept as first
// written, so that a fresh journal goes through the same steps as an old
// one. A list of thousands of entries reads only the narrow `entry` rows:
// the texts live in `entry_body`, and the card numbers are repeated in
// `entry.cards` as text ("16,3,22") so the card table is not read either.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE entry(
  id INTEGER PRIMARY KEY,
  uid TEXT NOT NULL UNIQUE,
  created INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL,
  spread_type INTEGER NOT NULL,
  spread_caption TEXT NOT NULL,
  question TEXT NOT NULL,
  manual INTEGER NOT NULL,
  updated INTEGER NOT NULL,
  cards TEXT NOT NULL
);
CREATE INDEX entry_created ON entry(created, id);
CREATE TABLE entry_body(
  id INTEGER PRIMARY KEY REFERENCES entry(id) ON DELETE CASCADE,
  notes TEXT NOT NULL,
  reading TEXT NOT NULL
);
CREATE TABLE card(
  entry_id INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  place INTEGER NOT NULL,
  card INTEGER NOT NULL,
  PRIMARY KEY(entry_id, seq)
) WITHOUT ROWID;
CREATE INDEX card_card ON card(card, entry_id);
)sql";

// Version 2: the zone's name, and the full-text index over the question,
// notes, card names and reading. The index reads its texts through a view
// of the two tables (external content), so they are stored once; the store
// updates the index in the same transaction as every write. The view spells
// ё as е, as most people type it ("влюбленные" finds "Влюблённые"); the
// search words are spelled the same way.
constexpr const char* kVersion2 = R"sql(
ALTER TABLE entry ADD COLUMN zone TEXT NOT NULL DEFAULT '';
ALTER TABLE entry_body ADD COLUMN card_names TEXT NOT NULL DEFAULT '';
UPDATE entry_body SET card_names = coalesce((
  SELECT group_concat(ovlanta_card_name(card), ' ')
  FROM (SELECT card FROM card WHERE entry_id = entry_body.id ORDER BY seq)), '');
CREATE VIEW entry_search AS
  SELECT e.id AS id,
         replace(replace(e.question, 'ё', 'е'), 'Ё', 'Е') AS question,
         replace(replace(b.notes, 'ё', 'е'), 'Ё', 'Е') AS notes,
         replace(replace(b.card_names, 'ё', 'е'), 'Ё', 'Е') AS card_names,
         replace(replace(b.reading, 'ё', 'е'), 'Ё', 'Е') AS reading
  FROM entry e JOIN entry_body b ON b.id = e.id;
CREATE VIRTUAL TABLE entry_text USING fts5(
  question, notes, card_names, reading,
  content='entry_search', content_rowid='id',
  tokenize='unicode61 remove_diacritics 2'
);
INSERT INTO entry_text(entry_text) VALUES('rebuild');
)sql";

// Version 3: a revision on each entry, so that a window holding an older
// text of an entry cannot write it over a newer one.
constexpr const char* kVersion3 = R"sql(
ALTER TABLE entry ADD COLUMN revision INTEGER NOT NULL DEFAULT 1;
)sql";

// Version 4: words are found inside other words, not only at their start.
// The index holds every ending of every word, folded by us (search_words.h),
// and nothing else: no copy of the texts (contentless), no positions (no
// phrase is ever searched). Prefix indexes of one to three characters
// (kIndexedPrefixChars) answer the first keys typed at once. An entry's
// terms are made again from its texts to take it out, so the folding must
// not change without a new version that rebuilds this table.
constexpr const char* kVersion4 = R"sql(
DROP TABLE entry_text;
DROP VIEW entry_search;
CREATE VIRTUAL TABLE entry_words USING fts5(
  words, content='', tokenize='ascii', detail='none', prefix='1 2 3'
);
INSERT INTO entry_words(rowid, words)
  SELECT e.id, ovlanta_search_terms(e.question, b.notes, b.card_names, b.reading)
  FROM entry e JOIN entry_body b ON b.id = e.id;
)sql";

// Version 5: the practice around a reading. For whom (NULL: the reader),
// whether it came true and what happened, tags, the card of the day with
// the evening's note, and the reader's own notes on each card. Tags are kept
// twice like the cards: a row each to find entries by, and the list's copy
// in `entry.tags` (one per line) so a list row reads no other table. A date
// has one card of the day at most, which the unique index keeps even
// between two programs. The new texts start empty, so the search index
// holds the same terms as before and needs no rebuilding.
constexpr const char* kVersion5 = R"sql(
ALTER TABLE entry ADD COLUMN querent TEXT;
ALTER TABLE entry ADD COLUMN tags TEXT NOT NULL DEFAULT '';
ALTER TABLE entry ADD COLUMN outcome INTEGER NOT NULL DEFAULT 0;
ALTER TABLE entry ADD COLUMN day TEXT;
ALTER TABLE entry_body ADD COLUMN outcome_note TEXT NOT NULL DEFAULT '';
ALTER TABLE entry_body ADD COLUMN evening TEXT NOT NULL DEFAULT '';
CREATE INDEX entry_querent ON entry(querent, created) WHERE querent IS NOT NULL;
CREATE INDEX entry_open ON entry(created) WHERE outcome = 0;
CREATE UNIQUE INDEX entry_day ON entry(day) WHERE day IS NOT NULL;
CREATE TABLE entry_tag(
  entry_id INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  tag TEXT NOT NULL,
  PRIMARY KEY(entry_id, tag)
) WITHOUT ROWID;
CREATE INDEX entry_tag_tag ON entry_tag(tag, entry_id);
CREATE TABLE card_note(
  card INTEGER PRIMARY KEY,
  text TEXT NOT NULL,
  revision INTEGER NOT NULL
);
)sql";

// Version 6: photos of a spread laid on a real table, in their own table so
// that a list of entries never reads them: the original file's bytes last in
// the row (a thumbnail shown reads none of them), written and read in pieces
// through SQLite's blob handles.
constexpr const char* kPhotos = R"sql(
CREATE TABLE photo(
  id INTEGER PRIMARY KEY,
  entry_id INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  thumbnail BLOB NOT NULL,
  bytes BLOB NOT NULL
);
CREATE INDEX photo_entry ON photo(entry_id, position);
)sql";

// Each step brings a journal of the version before it up to its version.
struct Step {
    int version;
    const char* sql;
};
constexpr Step kSteps[] = {{1, kVersion1}, {2, kVersion2}, {3, kVersion3},
                           {4, kVersion4}, {5, kVersion5}, {kPhotoVersion, kPhotos}};
static_assert(kSteps[std::size(kSteps) - 1].version == kSchemaVersion);

void CardNameFunction(sqlite3_context* context, int, sqlite3_value** args) {
    const std::string_view name = CardName(sqlite3_value_int(args[0]));
    sqlite3_result_text(context, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
}

void SearchTermsFunction(sqlite3_context* context, int count, sqlite3_value** args) {
    std::vector<std::string_view> texts;
    for (int i = 0; i < count; ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[i]));
        texts.emplace_back(text != nullptr ? text : "",
                           static_cast<std::size_t>(sqlite3_value_bytes(args[i])));
    }
    try {
        const std::string terms = SearchTerms(texts);
        sqlite3_result_text(context, terms.data(), static_cast<int>(terms.size()),
                            SQLITE_TRANSIENT);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

int RunSteps(sqlite3* db, int from) {
    // Only the migration needs these inside SQL; they are not left on the
    // connection, so no stored trigger or view can come to depend on them.
    int rc =
        sqlite3_create_function_v2(db, "ovlanta_card_name", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, CardNameFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "ovlanta_search_terms", 4,
                                        SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        SearchTermsFunction, nullptr, nullptr, nullptr);
    for (const Step& step : kSteps) {
        if (rc == SQLITE_OK && step.version > from) rc = Exec(db, step.sql);
    }
    sqlite3_create_function_v2(db, "ovlanta_card_name", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ovlanta_search_terms", 4, SQLITE_UTF8, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    const std::string pragmas = "PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                                ";PRAGMA application_id=" + std::to_string(kApplicationId) + ";";
    return Exec(db, pragmas.c_str());
}

}  // namespace

int SchemaVersion() {
    return kSchemaVersion;
}

int CreateSchema(sqlite3* db) {
    return RunSteps(db, 0);
}

int Migrate(sqlite3* db, int from) {
    return RunSteps(db, from);
}

std::string CardNamesText(const std::vector<int>& cards) {
    std::string text;
    for (int card : cards) {
        if (!text.empty()) text += ' ';
        text += CardName(card);
    }
    return text;
}

}  // namespace ovlanta::journal
