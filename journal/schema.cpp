#include "journal/schema.h"

#include <string>

#include "engine/card_files.h"
#include "journal/journal.h"
#include "journal/sqlite_db.h"

namespace ovlanta::journal {
namespace {

// Version 1: the entries and their cards. Kept as first written, so that a
// fresh journal goes through the same steps as an old one.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE entry(
  id INTEGER PRIMARY KEY,
  uid TEXT NOT NULL UNIQUE,
  created INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL,
  spread_type INTEGER NOT NULL,
  spread_caption TEXT NOT NULL,
  question TEXT NOT NULL,
  notes TEXT NOT NULL,
  reading TEXT NOT NULL,
  manual INTEGER NOT NULL,
  updated INTEGER NOT NULL
);
CREATE INDEX entry_created ON entry(created, id);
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
// notes, card names and reading. The index reads its text from the entry
// table (external content), so the texts are stored once; the triggers keep
// it in step with every write, whichever program makes it.
constexpr const char* kVersion2 = R"sql(
ALTER TABLE entry ADD COLUMN zone TEXT NOT NULL DEFAULT '';
ALTER TABLE entry ADD COLUMN card_names TEXT NOT NULL DEFAULT '';
UPDATE entry SET card_names = coalesce((
  SELECT group_concat(ovlanta_card_name(card), ' ')
  FROM (SELECT card FROM card WHERE entry_id = entry.id ORDER BY seq)), '');
CREATE VIRTUAL TABLE entry_text USING fts5(
  question, notes, card_names, reading,
  content='entry', content_rowid='id',
  tokenize='unicode61 remove_diacritics 2'
);
INSERT INTO entry_text(entry_text) VALUES('rebuild');
CREATE TRIGGER entry_text_insert AFTER INSERT ON entry BEGIN
  INSERT INTO entry_text(rowid, question, notes, card_names, reading)
  VALUES (new.id, new.question, new.notes, new.card_names, new.reading);
END;
CREATE TRIGGER entry_text_delete AFTER DELETE ON entry BEGIN
  INSERT INTO entry_text(entry_text, rowid, question, notes, card_names, reading)
  VALUES ('delete', old.id, old.question, old.notes, old.card_names, old.reading);
END;
CREATE TRIGGER entry_text_update AFTER UPDATE OF question, notes, card_names, reading ON entry
BEGIN
  INSERT INTO entry_text(entry_text, rowid, question, notes, card_names, reading)
  VALUES ('delete', old.id, old.question, old.notes, old.card_names, old.reading);
  INSERT INTO entry_text(rowid, question, notes, card_names, reading)
  VALUES (new.id, new.question, new.notes, new.card_names, new.reading);
END;
)sql";

constexpr const char* kSteps[kSchemaVersion] = {kVersion1, kVersion2};

void CardNameFunction(sqlite3_context* context, int, sqlite3_value** args) {
    const std::string_view name = CardName(sqlite3_value_int(args[0]));
    sqlite3_result_text(context, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
}

int RunSteps(sqlite3* db, int from) {
    // Only the migration needs card names inside SQL; the function is not
    // left on the connection, so no stored trigger or view can come to
    // depend on it.
    int rc =
        sqlite3_create_function_v2(db, "ovlanta_card_name", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, CardNameFunction, nullptr, nullptr, nullptr);
    for (int version = from; rc == SQLITE_OK && version < kSchemaVersion; ++version)
        rc = Exec(db, kSteps[version]);
    sqlite3_create_function_v2(db, "ovlanta_card_name", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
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
