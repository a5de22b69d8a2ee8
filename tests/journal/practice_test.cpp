// The practice kept around the readings: for whom, whether it came true,
// tags, the card of the day and the reader's notes on the cards. Each is
// written at a revision, found by the search and kept by the backup.
#include <functional>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using PracticeTest = JournalTest;

// Hands back the failure of a result, or a default Failure when the write went through, so the
// stale check below can compare a kind without calling failure() on a success.
Failure FailureOf(const Result<std::int64_t>& r) {
    return r.ok() ? Failure{} : r.failure();
}

// The four setters share one entry and run in order, so each row starts from the revision the row
// before left. For example, after the Save at revision r, querent goes from r to r+1 and tags from
// r+1 to r+2.
TEST_F(PracticeTest, EachFieldIsWrittenAtItsRevisionAndAStaleOneIsRefused) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 2);
    ASSERT_TRUE(store.Save(e));
    const std::int64_t id = e.id;
    // A row pairs a write at a given revision with a check that a freshly loaded entry shows it.
    // The lambdas capture store and id by reference, so the rows must not outlive them.
    struct Row {
        const char* name;
        std::function<Result<std::int64_t>(std::int64_t revision)> write;
        std::function<bool(const Entry&)> written;
    };
    const Row rows[] = {
        {"querent", [&](std::int64_t r) { return store.SetQuerent(id, r, "Марина"); },
         [](const Entry& now) { return now.querent == "Марина"; }},
        {"tags",
         [&](std::int64_t r) {
             return store.SetTags(id, r, {"работа", "деньги"});
         },
         [](const Entry& now) {
             return now.tags == std::vector<std::string>{"работа", "деньги"};
         }},
        {"outcome",
         [&](std::int64_t r) { return store.SetOutcome(id, r, Outcome::Partly, "повышение"); },
         [](const Entry& now) {
             return now.outcome == Outcome::Partly && now.outcomeNote == "повышение";
         }},
        {"evening", [&](std::int64_t r) { return store.SetEveningNote(id, r, "спокойно"); },
         [](const Entry& now) { return now.eveningNote == "спокойно"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Re-read on every row, because the previous row's accepted write moved the revision up by
        // one.
        const std::int64_t held = store.Load(id)->revision;
        // From the revision before: refused, nothing changes.
        EXPECT_EQ(FailureOf(row.write(held - 1)).kind, Fault::Stale);
        EXPECT_EQ(store.Load(id)->revision, held);
        // This only proves something while the freshly saved entry does not already hold the row's
        // value.
        EXPECT_FALSE(row.written(*store.Load(id)));
        Result<std::int64_t> kept = row.write(held);
        ASSERT_TRUE(kept) << kept.failure().detail;
        EXPECT_EQ(*kept, held + 1);
        const Entry now = *store.Load(id);
        EXPECT_EQ(now.revision, held + 1);
        EXPECT_TRUE(row.written(now));
    }
    // Everything written stays together; the reading's own fields are untouched.
    const Entry now = *store.Load(id);
    EXPECT_EQ(now.querent, "Марина");
    EXPECT_EQ(now.outcome, Outcome::Partly);
    // The setters must leave the cards and reading exactly as the first Save stored them.
    EXPECT_EQ(now.cards, e.cards);
    EXPECT_EQ(now.reading, e.reading);
    // A whole save from an older view is refused too.
    e.querent = "Ольга";
    // e still carries the revision of its own Save, while the four setters have since moved the
    // stored one four ahead, so this whole save is stale.
    EXPECT_EQ(store.Save(e).failure().kind, Fault::Stale);
    // No entry has this id, so the answer is NoEntry whatever revision is given.
    EXPECT_EQ(store.SetQuerent(id + 100, 1, "x").failure().kind, Fault::NoEntry);
}

TEST_F(PracticeTest, WhatTheJournalDoesNotTakeIsRefused) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 1);
    ASSERT_TRUE(store.Save(e));
    // A comma inside a tag, an empty tag, a line break and the same tag twice are all refused.
    const std::vector<std::vector<std::string>> badTags = {
        {"работа, деньги"}, {""}, {"две\nстроки"}, {"то же", "то же"}};
    for (const auto& tags : badTags)
        EXPECT_EQ(store.SetTags(e.id, e.revision, tags).failure().kind, Fault::Invalid);
    EXPECT_EQ(store.SetQuerent(e.id, e.revision, "Анна\nи Пётр").failure().kind, Fault::Invalid);
    // The thirtieth of February, a thirteenth month, a two-digit year and a letter in the day:
    // each must fail as Invalid.
    for (const char* day : {"2024-02-30", "2024-13-01", "24-01-01", "2024-01-1x"}) {
        Entry card = MakeEntry(9, 1);
        card.day = day;
        EXPECT_EQ(store.SaveDayCard(card).failure().kind, Fault::Invalid) << day;
    }
    // Cards 0 and 23 are refused here, while cards 1, 3 and 16 take notes in the tests below.
    EXPECT_EQ(store.SetCardNote(0, 0, "нет такой карты").failure().kind, Fault::Invalid);
    EXPECT_EQ(store.SetCardNote(23, 0, "нет такой карты").failure().kind, Fault::Invalid);
    // None of the refused writes above may have moved the entry's revision.
    EXPECT_EQ(store.Load(e.id)->revision, e.revision);
}

TEST_F(PracticeTest, TheNewTextsAreFoundInsideWordsAndTheIndexFollowsEachWrite) {
    const std::string path = Path();
    Store store = OpenOrDie(path);
    Entry e = MakeEntry(9, 1, 5);
    e.querent = "Марина";
    e.tags = {"командировка"};
    ASSERT_TRUE(store.Save(e));
    // The search finds pieces inside words: "арин" inside "Марина", "мандир" inside
    // "командировка".
    EXPECT_EQ(store.Count({"арин"}).value(), 1);
    EXPECT_EQ(store.Count({"мандир"}).value(), 1);
    // Each setter is given the revision the previous one returned; passing the old one would be
    // stale and value() would not hold a revision.
    std::int64_t revision = e.revision;
    revision = store.SetOutcome(e.id, revision, Outcome::Yes, "получила предложение").value();
    revision = store.SetEveningNote(e.id, revision, "Встретила старую подругу").value();
    revision = store.SetQuerent(e.id, revision, "Ольга").value();
    revision = store.SetTags(e.id, revision, {"отпуск"}).value();
    EXPECT_EQ(store.Count({"редложен"}).value(), 1);
    EXPECT_EQ(store.Count({"подруг"}).value(), 1);
    // One piece comes from the new querent and the other from the new tag, and both are found in
    // the one entry.
    EXPECT_EQ(store.Count({"льга пуск"}).value(), 1);
    // What was replaced is no longer found.
    EXPECT_EQ(store.Count({"арин"}).value(), 0);
    EXPECT_EQ(store.Count({"мандир"}).value(), 0);
    // Removing the entry takes its words out of the index as well.
    ASSERT_TRUE(store.Remove({e.id}));
    EXPECT_EQ(store.Count({"подруг"}).value(), 0);
    // The FTS5 'integrity-check' command makes the statement fail if the index no longer matches
    // the texts it indexes.
    RawExec(path, "INSERT INTO entry_words(entry_words, rank) VALUES('integrity-check', 1)");
}

TEST_F(PracticeTest, FiltersNarrowByOutcomeQuerentTagAndCardOfTheDay) {
    Store store = OpenOrDie(Path());
    constexpr std::int64_t kDay = 86400;
    constexpr std::int64_t kNow = 1'700'000'000;
    struct Made {
        std::int64_t age;  // days before kNow
        const char* querent;
        std::vector<std::string> tags;
        Outcome outcome;
        const char* day;
    };
    // Worked counts: open matches rows 0 and 3 (older than a week, outcome unknown); mine matches
    // rows 0 and 3 (no querent); Марина matches rows 1 and 2; работа matches rows 0 and 2; days
    // matches row 3. Марина with любовь and still open matches none, since row 1 is settled and
    // row 2 is under a week old.
    const Made made[] = {
        {10, "", {"работа"}, Outcome::Unknown, ""},                 // waits for its outcome
        {10, "Марина", {"любовь"}, Outcome::Yes, ""},               // settled
        {3, "Марина", {"работа", "любовь"}, Outcome::Unknown, ""},  // too new to wait
        {20, "", {}, Outcome::Unknown, "2023-10-26"},               // a card of the day
    };
    for (const Made& m : made) {
        Entry e = MakeEntry(9, 1);
        e.createdUnix = kNow - m.age * kDay;
        e.querent = m.querent;
        e.tags = m.tags;
        e.outcome = m.outcome;
        e.day = m.day;
        ASSERT_TRUE(store.Save(e));
    }
    Filter open;
    open.openBeforeUnix = kNow - 7 * kDay;
    Filter mine;
    // An empty querent selects entries without one, not every entry: the expected count is two,
    // not four.
    mine.querent = "";
    Filter marina;
    marina.querent = "Марина";
    Filter work;
    work.tag = "работа";
    Filter days;
    days.dayCards = true;
    Filter marinaLove = marina;
    marinaLove.tag = "любовь";
    marinaLove.openBeforeUnix = kNow - 7 * kDay;
    const std::pair<const char*, std::pair<Filter, std::int64_t>> rows[] = {
        {"open", {open, 2}},
        {"mine", {mine, 2}},
        {"marina", {marina, 2}},
        {"work", {work, 2}},
        {"days", {days, 1}},
        {"marina, love, open", {marinaLove, 0}},
        {"nobody",
         {[] {
              Filter f;
              f.querent = "Пётр";
              return f;
          }(),
          0}},
    };
    // Count, List's total and Query's size must agree for every filter.
    for (const auto& [name, row] : rows) {
        const auto& [filter, count] = row;
        EXPECT_EQ(store.Count(filter).value(), count) << name;
        Result<Store::Listing> listing = store.List(filter, 10);
        ASSERT_TRUE(listing) << name;
        EXPECT_EQ(listing->total, count) << name;
        EXPECT_EQ(store.Query(filter).value().size(), static_cast<std::size_t>(count)) << name;
    }
    // A list row carries what the list shows of the practice.
    const std::vector<Summary> rowsOfMarina = store.Query(marina).value();
    // Newest first: [0] is the three-day-old entry with both tags, and [1] is the ten-day-old one
    // that came true.
    ASSERT_EQ(rowsOfMarina.size(), 2u);
    EXPECT_EQ(rowsOfMarina[0].querent, "Марина");
    EXPECT_EQ(rowsOfMarina[0].tags, (std::vector<std::string>{"работа", "любовь"}));
    EXPECT_EQ(rowsOfMarina[1].outcome, Outcome::Yes);
    EXPECT_TRUE(store.Query(days).value().at(0).dayCard);
    // Names and tags used before, for the entry view to offer.
    EXPECT_EQ(store.Querents().value(), std::vector<std::string>{"Марина"});
    EXPECT_EQ(store.Tags().value(), (std::vector<std::string>{"любовь", "работа"}));
}

TEST_F(PracticeTest, ADayHasOneCardOfTheDayWhoeverDrawsIt) {
    Store store = OpenOrDie(Path());
    EXPECT_EQ(store.DayCard("2024-03-08").failure().kind, Fault::NoEntry);
    Entry first = MakeEntry(9, 1, 16);
    first.day = "2024-03-08";
    ASSERT_TRUE(store.SaveDayCard(first));
    EXPECT_EQ(store.DayCard("2024-03-08")->id, first.id);

    // Another program drew the same day meanwhile: its card stays the day's.
    Store other = OpenOrDie(Path(), false);
    Entry second = MakeEntry(9, 1, 3);
    second.day = "2024-03-08";
    const Status refused = other.SaveDayCard(second);
    EXPECT_EQ(refused.failure().kind, Fault::DayTaken);
    // On refusal, SaveDayCard overwrites the caller's entry with the card already stored for that
    // day.
    EXPECT_EQ(second, *store.Load(first.id)) << "the day's card is handed back";
    // Even a plain save of a second card for the day is refused by the file.
    Entry forced = MakeEntry(9, 1, 4);
    forced.day = "2024-03-08";
    // The refusal holds even without SaveDayCard, so the rule lives in the file itself, not only
    // in that call.
    EXPECT_FALSE(store.Save(forced));

    Entry next = MakeEntry(9, 1, 4);
    next.day = "2024-03-09";
    ASSERT_TRUE(other.SaveDayCard(next));
    // Only first and next were stored; the two refused cards left nothing behind.
    EXPECT_EQ(store.Count({}).value(), 2);
}

TEST_F(PracticeTest, CardNotesAreWrittenAtARevisionAndFound) {
    Store store = OpenOrDie(Path());
    Result<CardNote> none = store.LoadCardNote(16);
    ASSERT_TRUE(none);
    // A card without a note loads as empty text at revision 0 instead of failing, and revision 0
    // is what the first write must give.
    EXPECT_EQ(*none, (CardNote{16, "", 0}));
    ASSERT_EQ(store.SetCardNote(16, 0, "У меня Башня — всегда переезд").value(), 1);
    // Another window still at revision 0.
    EXPECT_EQ(store.SetCardNote(16, 0, "другое").failure().kind, Fault::Stale);
    EXPECT_EQ(store.LoadCardNote(16)->text, "У меня Башня — всегда переезд");
    ASSERT_EQ(store.SetCardNote(1, 0, "Маг: начало дела").value(), 1);
    // The note search matches pieces, ignores case ("НАЧАЛ" finds "начало"), requires every word
    // in the same note, and finds nothing for an empty query.
    EXPECT_EQ(store.FindCardNotes("езд").value(), std::vector<int>{16});
    EXPECT_EQ(store.FindCardNotes("НАЧАЛ дел").value(), std::vector<int>{1});
    EXPECT_EQ(store.FindCardNotes("переезд начало").value(), std::vector<int>{});
    EXPECT_EQ(store.FindCardNotes("").value(), std::vector<int>{});
    // Writing empty text moves the revision to 2 and takes the note out of the search.
    ASSERT_EQ(store.SetCardNote(16, 1, "").value(), 2);
    EXPECT_EQ(store.FindCardNotes("езд").value(), std::vector<int>{});
}

TEST_F(PracticeTest, TheBackupKeepsThePracticeAndTheCardNotes) {
    Store mine = OpenOrDie(Path("mine.sqlite"));
    Entry e = MakeEntry(9, 2);
    // A quote in the querent and a line break in the outcome note check that both survive the
    // backup file.
    e.querent = "Марина \"М.\"";
    e.tags = {"работа", "деньги"};
    e.outcome = Outcome::No;
    e.outcomeNote = "не взяли\nна работу";
    e.day = "2024-03-08";
    e.eveningNote = "тихий день";
    ASSERT_TRUE(mine.Save(e));
    ASSERT_TRUE(mine.SetCardNote(16, 0, "моя Башня"));
    ASSERT_TRUE(mine.SetCardNote(3, 0, "Императрица — мама"));
    const std::string backup = Path("backup.json");
    ASSERT_TRUE(mine.ExportBackup(backup));

    Store theirs = OpenOrDie(Path("theirs.sqlite"));
    // A note of theirs on the same card is kept, with the backup's under it.
    ASSERT_TRUE(theirs.SetCardNote(16, 0, "их Башня"));
    Result<std::int64_t> added = theirs.ImportBackup(backup);
    ASSERT_TRUE(added) << added.failure().detail;
    ASSERT_EQ(*added, 1);
    const Entry back = *theirs.Load(theirs.Query({})->at(0).id);
    EXPECT_EQ(back.querent, e.querent);
    EXPECT_EQ(back.tags, e.tags);
    EXPECT_EQ(back.outcome, e.outcome);
    EXPECT_EQ(back.outcomeNote, e.outcomeNote);
    EXPECT_EQ(back.day, e.day);
    EXPECT_EQ(back.eveningNote, e.eveningNote);
    EXPECT_EQ(theirs.LoadCardNote(3)->text, "Императрица — мама");
    EXPECT_EQ(theirs.LoadCardNote(16)->text, "их Башня\n\nмоя Башня");
    Filter work;
    work.tag = "работа";
    EXPECT_EQ(theirs.Count(work).value(), 1);
    // Again: nothing twice, not even a note.
    EXPECT_EQ(theirs.ImportBackup(backup).value(), 0);
    EXPECT_EQ(theirs.LoadCardNote(16)->text, "их Башня\n\nмоя Башня");

    // A journal with its own card for that day keeps it; the other comes in
    // as a plain reading.
    Store third = OpenOrDie(Path("third.sqlite"));
    Entry own = MakeEntry(9, 1, 7);
    own.day = "2024-03-08";
    ASSERT_TRUE(third.SaveDayCard(own));
    // The imported card of the day still counts as added, but the day stays with own; the imported
    // entry is found by its evening note.
    ASSERT_EQ(third.ImportBackup(backup).value(), 1);
    EXPECT_EQ(third.DayCard("2024-03-08")->id, own.id);
    EXPECT_EQ(third.Count({"тихий"}).value(), 1);
}

TEST_F(PracticeTest, OlderBackupsAreReadAndNewerOnesRefusedWithTheReason) {
    // A version-1 backup with none of the practice fields, which must import with them empty and
    // the outcome unknown.
    const std::string version1 =
        R"({"format":"ovlanta-journal","version":1,"entries":[{"uid":"0123456789abcdef0123456789abcdef",)"
        R"("created":1600000000,"utcOffsetMinutes":180,"zone":"","spreadType":9,)"
        R"("spreadCaption":"Общий","question":"Старый","notes":"","cards":[{"place":1,"card":16}],)"
        R"("reading":"Башня","manual":false,"updated":1600000000}]})";
    Store store = OpenOrDie(Path());
    WriteBytes(Path("v1.json"), version1);
    ASSERT_EQ(store.ImportBackup(Path("v1.json")).value(), 1);
    const Entry old = *store.Load(store.Query({})->at(0).id);
    EXPECT_TRUE(old.querent.empty());
    EXPECT_TRUE(old.tags.empty());
    EXPECT_EQ(old.outcome, Outcome::Unknown);

    struct Row {
        const char* name;
        std::string text;
        Fault kind;
        const char* reason;
    };
    std::string newer = version1;
    // Eleven is the length of "\"version\":1", so only the number changes.
    newer.replace(newer.find("\"version\":1"), 11, "\"version\":3");
    std::string laterField = version1;
    // Inserts a querent field into the entry just before "manual", a field that version 1 does not
    // have.
    laterField.replace(laterField.find("\"manual\""), 0, "\"querent\":\"Марина\",");
    std::string badOutcome = version1;
    badOutcome.replace(badOutcome.find("\"version\":1"), 11, "\"version\":2");
    // A version-2 backup whose outcome value is not one the journal knows.
    badOutcome.replace(badOutcome.find("\"manual\""), 0, "\"outcome\":\"может быть\",");
    // Photos came with version 2 as well.
    std::string photos = version1;
    // rfind finds the end of the last entry, so the empty photos array lands inside that entry.
    photos.replace(photos.rfind("}]}"), 0, ",\"photos\":[]");
    const Row rows[] = {
        {"newer", newer, Fault::NewerBackup, "newer version"},
        {"a later field in version 1", laterField, Fault::BadBackup, "querent"},
        {"photos in version 1", photos, Fault::BadBackup, "'photos' in a backup of version 1"},
        {"an unknown outcome", badOutcome, Fault::BadBackup, "outcome"},
    };
    for (const Row& row : rows) {
        WriteBytes(Path("bad.json"), row.text);
        Result<std::int64_t> refused = store.ImportBackup(Path("bad.json"));
        ASSERT_FALSE(refused) << row.name;
        EXPECT_EQ(refused.failure().kind, row.kind) << row.name;
        // The failure detail must name the reason, such as the refused field.
        EXPECT_NE(refused.failure().detail.find(row.reason), std::string::npos)
            << row.name << ": " << refused.failure().detail;
    }
    // Only the version-1 entry is there; no refused backup added anything.
    EXPECT_EQ(store.Count({}).value(), 1);
}

}  // namespace
}  // namespace ovlanta::journal::test
