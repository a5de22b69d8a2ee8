// Finding entries: words as typed, spread type, card, dates, and the card
// counts over what the filter keeps.
#include <algorithm>
#include <set>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

class SearchTest : public JournalTest {
  protected:
    void SetUp() override {
        JournalTest::SetUp();
        store_.emplace(OpenOrDie(Path()));
        // 16 is "Башня", 1 "Маг", 22 "Шут".
        tower_ = Add(9, {{1, 16}, {2, 3}}, 1000, "Что меня ждёт?", "", "Текст про перемены");
        magus_ = Add(5, {{4, 1}}, 2000, "Работа", "Заметка: ПЕРЕЕЗД в мае", "Маг говорит");
        fool_ = Add(9, {{1, 22}, {2, 16}}, 3000, "", "", "Шут и Башня рядом \"в кавычках\"");
    }
    std::int64_t Add(int type, std::vector<Card> cards, std::int64_t created, std::string question,
                     std::string notes, std::string reading) {
        Entry e;
        e.spreadType = type;
        e.spreadCaption = "Тип " + std::to_string(type);
        e.cards = std::move(cards);
        e.createdUnix = created;
        e.question = std::move(question);
        e.notes = std::move(notes);
        e.reading = std::move(reading);
        EXPECT_TRUE(store_->Save(e));
        return e.id;
    }
    std::set<std::int64_t> Found(const Filter& filter) {
        Result<std::vector<Summary>> rows = store_->Query(filter);
        EXPECT_TRUE(rows) << (rows ? "" : rows.failure().detail);
        std::set<std::int64_t> ids;
        if (rows) {
            for (const Summary& s : *rows) ids.insert(s.id);
            EXPECT_EQ(static_cast<std::int64_t>(ids.size()), store_->Count(filter).value());
            // The listing says the same: its first rows in order, its
            // total, and where the oldest entry stands.
            Result<Store::Listing> listing = store_->List(filter, 2, tower_);
            EXPECT_TRUE(listing);
            if (listing) {
                std::vector<std::int64_t> first, expectedFirst;
                for (const Summary& s : listing->first) first.push_back(s.id);
                for (std::size_t i = 0; i < std::min<std::size_t>(2, rows->size()); ++i)
                    expectedFirst.push_back((*rows)[i].id);
                EXPECT_EQ(first, expectedFirst);
                EXPECT_EQ(listing->total, static_cast<std::int64_t>(rows->size()));
                EXPECT_EQ(listing->rowOfFind,
                          ids.count(tower_) ? static_cast<std::int64_t>(rows->size()) - 1 : -1);
            }
        }
        return ids;
    }
    std::optional<Store> store_;
    std::int64_t tower_ = 0, magus_ = 0, fool_ = 0;
};

TEST_F(SearchTest, WordsMatchAnyCaseAsPrefixesInEveryText) {
    const std::vector<std::pair<std::string, std::set<std::int64_t>>> rows = {
        {"башня", {tower_, fool_}},     // a card's name, lower case
        {"БАШНЯ", {tower_, fool_}},     // upper case
        {"баш", {tower_, fool_}},       // as typed so far
        {"ждёт", {tower_}},             // the question
        {"ждет", {tower_}},             // ё typed as е
        {"ЖДЁТ", {tower_}},             // and as Ё
        {"переезд", {magus_}},          // the notes, written in capitals
        {"перемен", {tower_}},          // the reading
        {"маг", {magus_}},              // card name and reading
        {"шут башня", {fool_}},         // every word must match
        {"  шут   ", {fool_}},          // spaces around
        {"«башня»", {tower_, fool_}},   // Russian quotes part words
        {"колесо", {}},                 // a card not drawn
        {"", {tower_, magus_, fool_}},  // no words: everything
    };
    for (const auto& [text, expected] : rows) EXPECT_EQ(Found({text}), expected) << text;
}

TEST_F(SearchTest, WordsAreFoundInsideOtherWordsFromTheFirstKey) {
    const std::int64_t longWord =
        Add(8, {{1, 12}}, 5000, "", "Сверхдлинноесловокотороенепомещаетсявиндекс", "");
    // «реме» begins more words than the search writes out as the index's
    // terms; the last of them in the index's order is in an entry of its own.
    const std::int64_t manyWords = Add(8, {{1, 12}}, 5100, "ремезов ремейк ремесло", "", "");
    const std::int64_t lastWord = Add(8, {{1, 12}}, 5200, "ремешок", "", "");
    const std::vector<std::pair<std::string, std::set<std::int64_t>>> rows = {
        {"ашн", {tower_, fool_}},  // inside «Башня»
        {"АШН", {tower_, fool_}},  // Cyrillic capitals folded
        {"ЕеЗд", {magus_}},        // inside «ПЕРЕЕЗД»
        {"ремен", {tower_}},       // inside «перемены»
        {"мпер", {tower_}},        // inside «Императрица», the card of place 2
        {"рица", {tower_}},        // at a word's end
        {"ня", {tower_, fool_}},   // two letters: «меня», «Башня»
        {"ж", {tower_}},           // one letter: «ждёт»
        {"ждё", {tower_}},         // with ё
        {"дет", {tower_}},         // inside «ждёт», е for ё
        {"ёж", {}},                // nowhere
        {"ашн рядом", {fool_}},    // every word, each anywhere
        {"longword", {}},
        {"реме", {tower_, manyWords, lastWord}},  // and «перемены»
        {"ремеш", {lastWord}},
        // A word longer than the index keeps of it: its start, its end and
        // its middle all find it.
        {"сверхдлинноесловокотороенепомещаетсявиндекс", {longWord}},
        {"помещаетсявиндекс", {longWord}},
        {"длинноесловокотороенепомещаетсяв", {longWord}},
    };
    for (const auto& [text, expected] : rows) EXPECT_EQ(Found({text}), expected) << text;
}

TEST_F(SearchTest, NothingTypedActsAsQuerySyntax) {
    // Each would be an error or an operator if passed to FTS5 as it is.
    const std::vector<std::pair<std::string, std::set<std::int64_t>>> rows = {
        {"\"", {tower_, magus_, fool_}},
        {"\"кавычках", {fool_}},
        {"башня OR маг", {}},  // OR is a word here, found nowhere
        {"NOT", {}},
        {"шут AND", {}},
        {"ба*", {tower_, fool_}},
        {"(башня", {tower_, fool_}},
        {"question:работа", {}},  // no column filters: both words required
        {"^маг", {magus_}},
        {"NEAR(шут башня)", {}},
        {"'; DROP TABLE entry; --", {}},
        {"\xFF\xFE", {}},  // not UTF-8: no match, no error
    };
    for (const auto& [text, expected] : rows) EXPECT_EQ(Found({text}), expected) << text;
    EXPECT_EQ(Found({}).size(), 3u) << "the journal is intact";
}

TEST_F(SearchTest, FiltersNarrowTogether) {
    const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* name;
        Filter filter;
        std::set<std::int64_t> expected;
    };
    const std::vector<Row> rows = {
        {"card 16", {"", 0, 16, kMin, kMax}, {tower_, fool_}},
        {"card 1", {"", 0, 1, kMin, kMax}, {magus_}},
        {"card 12", {"", 0, 12, kMin, kMax}, {}},
        {"type 9", {"", 9, 0, kMin, kMax}, {tower_, fool_}},
        {"type 5", {"", 5, 0, kMin, kMax}, {magus_}},
        {"from 2000", {"", 0, 0, 2000, kMax}, {magus_, fool_}},
        {"until 2000", {"", 0, 0, kMin, 2000}, {tower_, magus_}},
        {"one second", {"", 0, 0, 2000, 2000}, {magus_}},
        {"type 9, card 22", {"", 9, 22, kMin, kMax}, {fool_}},
        {"text and card", {"текст", 0, 16, kMin, kMax}, {tower_}},
        {"all four", {"башня", 9, 16, 0, 1500}, {tower_}},
    };
    for (const Row& row : rows) EXPECT_EQ(Found(row.filter), row.expected) << row.name;
}

TEST_F(SearchTest, CardCountsFollowTheFilter) {
    Result<std::array<int, kJournalCards>> all = store_->CardCounts({});
    ASSERT_TRUE(all);
    std::array<int, kJournalCards> expected{};
    expected[16 - 1] = 2;
    expected[3 - 1] = 1;
    expected[1 - 1] = 1;
    expected[22 - 1] = 1;
    EXPECT_EQ(*all, expected);

    Filter onlyType9;
    onlyType9.spreadType = 9;
    expected[1 - 1] = 0;
    EXPECT_EQ(store_->CardCounts(onlyType9).value(), expected);

    Filter withFool;
    withFool.card = 22;
    std::array<int, kJournalCards> fool{};
    fool[22 - 1] = 1;
    fool[16 - 1] = 1;
    EXPECT_EQ(store_->CardCounts(withFool).value(), fool);
}

TEST_F(SearchTest, EntriesMarkedDeletedAreLeftOutOfEveryAnswer) {
    // Deleted in the window but not yet gone from the file: out of the
    // list, the totals and the counts alike.
    store_->MarkDeleted({fool_, 999});
    Filter filter;
    EXPECT_EQ(Found(filter), (std::set<std::int64_t>{tower_, magus_}));
    EXPECT_EQ(store_->CardCounts(filter).value()[22 - 1], 0);
    store_->MarkDeleted({tower_});
    filter.text = "башня";
    EXPECT_EQ(Found(filter), std::set<std::int64_t>{});
    ASSERT_TRUE(store_->UndoDelete());
    EXPECT_EQ(Found(filter), std::set<std::int64_t>{tower_});
}

TEST_F(SearchTest, YoAndYeAreTheSameLetterToTheSearch) {
    // 6 is "Влюблённые".
    const std::int64_t lovers = Add(7, {{1, 6}}, 4000, "", "Ёлка у дома", "");
    for (const char* text :
         {"влюблённые", "влюбленные", "ВЛЮБЛЕННЫЕ", "влюбле", "ёлка", "елка", "ЕЛКА", "ЁЛК"}) {
        EXPECT_EQ(Found({text}), std::set<std::int64_t>{lovers}) << text;
    }
}

TEST_F(SearchTest, EditedTextsAreSearchedAtOnce) {
    ASSERT_TRUE(store_->SetNotes(magus_, store_->Load(magus_)->revision, "вспомнила про отпуск"));
    EXPECT_EQ(Found({"отпуск"}), std::set<std::int64_t>{magus_});
    EXPECT_EQ(Found({"переезд"}), std::set<std::int64_t>{}) << "old notes no longer found";
    ASSERT_TRUE(store_->SetQuestion(tower_, store_->Load(tower_)->revision, "Про отпуск"));
    EXPECT_EQ(Found({"отпуск"}), (std::set<std::int64_t>{tower_, magus_}));
    Entry e = store_->Load(fool_).value();
    e.cards = {{1, 12}};
    ASSERT_TRUE(store_->Save(e));
    EXPECT_EQ(Found({"повешенный"}), std::set<std::int64_t>{fool_});
    EXPECT_EQ(Found({"", 0, 16}), std::set<std::int64_t>{tower_});
}

// The listing reads a search two ways: from the index's list of matches
// when they are many, with SQLite's plan when they are few. Both give what
// the plain query gives, with entries marked deleted left out, the open
// entry found, and other filters applied.
TEST_F(SearchTest, ListingOfFewAndOfManyMatchesAgreesWithTheQuery) {
    std::vector<std::int64_t> ids;
    // Three of 403 entries hold the rare word (fewer than one in a hundred).
    for (int n = 0; n < 400; ++n)
        ids.push_back(Add(5, {{1, n % 22 + 1}}, 10000 + n % 7 * 100 + n,
                          "вопрос " + std::to_string(n),
                          n == 0 || n == 140 || n == 240 ? "редкое слово" : "", "общий текст"));
    store_->MarkDeleted({ids[140]});
    Filter fewOfType;
    fewOfType.text = "редк";
    fewOfType.spreadType = 5;
    Filter manyOfType = fewOfType;
    manyOfType.text = "общ";
    Filter many;
    many.text = "общ";
    Filter few;
    few.text = "редк";
    for (const Filter& filter : {few, fewOfType, many, manyOfType}) {
        SCOPED_TRACE(filter.text + (filter.spreadType ? " of type 5" : ""));
        const std::vector<Summary> all = store_->Query(filter).value();
        for (const std::int64_t find :
             {std::int64_t{0}, ids[0], ids[399], ids[140], ids[240], tower_}) {
            const Store::Listing listing = store_->List(filter, 5, find).value();
            EXPECT_EQ(listing.total, static_cast<std::int64_t>(all.size()));
            ASSERT_EQ(listing.first.size(), std::min<std::size_t>(5, all.size()));
            for (std::size_t i = 0; i < listing.first.size(); ++i)
                EXPECT_EQ(listing.first[i].id, all[i].id);
            std::int64_t row = -1;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i].id == find) row = static_cast<std::int64_t>(i);
            EXPECT_EQ(listing.rowOfFind, row) << "find " << find;
        }
    }
}

}  // namespace
}  // namespace ovlanta::journal::test
