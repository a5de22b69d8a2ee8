// Statistics over a period and entries per day of a month: counts, the
// period's edges, the spread type, the cards that keep coming back, and
// local dates in the entry's own zone.
#include <cstdio>
#include <ctime>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using StatsTest = JournalTest;

// Unix seconds of "YYYY-MM-DD HH:MM" on a clock offsetMinutes ahead of UTC.
std::int64_t At(const char* local, int offsetMinutes) {
    // Fills the tm fields straight from the text, then shifts year and month to tm's bases; timegm
    // reads the result as UTC, so subtracting the offset gives the instant. Example: "2024-03-10
    // 23:30" at 180 is 23:30 UTC minus 10800 seconds, which is 20:30 UTC.
    std::tm tm{};
    std::sscanf(local, "%d-%d-%d %d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                &tm.tm_min);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&tm)) - offsetMinutes * 60;
}

// One entry to save: its local wall time, the offset that time was read on, its card numbers in
// draw order, and a spread type that is 5 unless given.
struct Dated {
    const char* local;
    int offsetMinutes;
    std::vector<int> cards;
    int spreadType = 5;
};

// Gives place i+1 to the i-th card and stores both the instant and the offset, so the store can
// work out the entry's own local date; returns the id Save filled in.
std::int64_t SaveDated(Store& store, const Dated& d) {
    Entry e = MakeEntry(d.spreadType, 0);
    for (std::size_t i = 0; i < d.cards.size(); ++i)
        e.cards.push_back({static_cast<int>(i) + 1, d.cards[i]});
    e.createdUnix = At(d.local, d.offsetMinutes);
    e.utcOffsetMinutes = d.offsetMinutes;
    EXPECT_TRUE(store.Save(e)) << d.local;
    return e.id;
}

// The whole int64 range serves as an open period edge, so every entry falls inside.
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

TEST_F(StatsTest, CountsEntriesAndCardsInsideTheInclusivePeriod) {
    Store store = OpenOrDie(Path());
    SaveDated(store, {"2024-03-01 10:00", 0, {1, 2}});
    SaveDated(store, {"2024-03-02 10:00", 0, {2, 3}, 6});
    SaveDated(store, {"2024-03-03 10:00", 0, {2}});
    const std::int64_t last = SaveDated(store, {"2024-03-04 10:00", 0, {1}});
    const std::int64_t b = At("2024-03-02 10:00", 0), c = At("2024-03-03 10:00", 0);
    struct Case {
        const char* name;
        std::int64_t from, to;
        int spreadType;
        std::int64_t entries;
        int card1, card2, card3;
    };
    // cards[k] counts card k+1. Day 1 holds type 5 with cards 1 and 2, day 2 type 6 with cards 2
    // and 3, day 3 type 5 with card 2, and day 4 type 5 with card 1. So "everything" gives card 1
    // twice, card 2 three times and card 3 once, while b to c keeps only days 2 and 3, which shows
    // both edges are inclusive.
    const Case cases[] = {
        {"everything", kMin, kMax, 0, 4, 2, 3, 1},
        {"both edges inside", b, c, 0, 2, 0, 2, 1},
        {"first second after b", b + 1, c, 0, 1, 0, 1, 0},
        {"last second before c", b, c - 1, 0, 1, 0, 1, 1},
        {"one spread type", kMin, kMax, 5, 3, 2, 2, 0},
        {"type and period", b, c, 6, 1, 0, 1, 1},
        {"nothing in it", c + 1, c + 2, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Filter f;
        f.fromUnix = k.from;
        f.toUnix = k.to;
        f.spreadType = k.spreadType;
        Result<Stats> stats = store.Statistics(f);
        ASSERT_TRUE(stats);
        EXPECT_EQ(stats->entries, k.entries);
        EXPECT_EQ(stats->cards[0], k.card1);
        EXPECT_EQ(stats->cards[1], k.card2);
        EXPECT_EQ(stats->cards[2], k.card3);
        // No card above 3 was drawn, so the rest of the array must sum to zero.
        EXPECT_EQ(std::accumulate(stats->cards.begin() + 3, stats->cards.end(), 0), 0);
    }
    // An entry deleted with undo pending counts no more.
    store.MarkDeleted({last});
    // With the day-4 entry marked, card 1 is left only on day 1, so its count drops from 2 to 1
    // and entries drop from 4 to 3.
    Result<Stats> stats = store.Statistics({});
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->entries, 3);
    EXPECT_EQ(stats->cards[0], 1);
}

TEST_F(StatsTest, CardsComeBackInThreeWeeksOrInThreeDaysOfAShortPeriod) {
    struct Case {
        const char* name;
        std::vector<Dated> entries;
        const char* from;  // local at offset 0; null: open
        const char* to;
        bool byDays;
        std::vector<int> recurring;
    };
    // In the first case card 9 falls in the weeks of March 4, 11, 18 and 25, and card 5 in three
    // of them. Card 6 comes three times but all within the week of March 4, and card 10 spans only
    // two weeks. So only 9 and 5 recur, and 9, with four, comes first.
    const std::vector<Case> cases = {
        {"three weeks, not three times in one week nor two weeks, most frequent first",
         {{"2024-03-04 10:00", 0, {5, 6, 9, 10}},
          {"2024-03-06 10:00", 0, {6}},
          {"2024-03-10 23:30", 0, {6}},
          {"2024-03-11 10:00", 0, {5, 9, 10}},
          {"2024-03-18 10:00", 0, {5, 9}},
          {"2024-03-25 10:00", 0, {9}}},
         nullptr,
         nullptr,
         false,
         {9, 5}},
        // Sunday 23:30 and Monday 00:30 in Moscow are both Sunday in UTC.
        {"weeks start on the local Monday",
         {{"2024-03-10 23:30", 180, {7}},
          {"2024-03-11 00:30", 180, {7}},
          {"2024-03-18 10:00", 180, {7}}},
         nullptr,
         nullptr,
         false,
         {7}},
        {"a short period counts days",
         {{"2024-03-04 10:00", 0, {8}},
          {"2024-03-05 10:00", 0, {8}},
          {"2024-03-06 10:00", 0, {8}},
          {"2024-03-06 12:00", 0, {4}},
          {"2024-03-06 18:00", 0, {4}}},
         "2024-03-01 00:00",
         "2024-03-14 23:59",
         true,
         {8}},
        {"the same days over a long period are one week",
         {{"2024-03-04 10:00", 0, {8}}, {"2024-03-05 10:00", 0, {8}}, {"2024-03-06 10:00", 0, {8}}},
         "2024-03-01 00:00",
         "2024-03-31 23:59",
         false,
         {}},
    };
    // Each case gets its own file, so the entries of one case never count toward another.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Store store = OpenOrDie(Path("case" + std::to_string(++n) + ".sqlite"));
        for (const Dated& d : k.entries) SaveDated(store, d);
        Filter f;
        // A null edge leaves the filter's own bound untouched.
        if (k.from) f.fromUnix = At(k.from, 0);
        if (k.to) f.toUnix = At(k.to, 0);
        Result<Stats> stats = store.Statistics(f);
        ASSERT_TRUE(stats);
        EXPECT_EQ(stats->byDays, k.byDays);
        EXPECT_EQ(stats->recurring, k.recurring);
    }
}

TEST_F(StatsTest, DayCountsFollowTheEntrysOwnLocalDate) {
    Store store = OpenOrDie(Path());
    // Local April 1 although UTC is still March 31; the next line is the reverse case.
    SaveDated(store, {"2024-04-01 02:30", 180, {1}});   // 2024-03-31 23:30 UTC
    SaveDated(store, {"2024-03-31 20:00", -300, {1}});  // 2024-04-01 01:00 UTC
    SaveDated(store, {"2024-03-31 10:00", 0, {1}, 6});
    SaveDated(store, {"2024-04-30 23:59", 0, {1}});
    SaveDated(store, {"2024-05-01 00:00", 0, {1}});
    SaveDated(store, {"2024-02-29 12:00", 0, {1}});
    SaveDated(store, {"2024-12-31 22:00", 0, {1}});
    SaveDated(store, {"2025-01-01 00:30", 180, {1}});  // 2024-12-31 21:30 UTC

    struct Case {
        int year, month, spreadType;
        std::size_t days;
        std::vector<std::pair<int, int>> marked;  // day of the month, entries
    };
    // April holds the +180 entry on day 1 and 23:59 on day 30. March day 31 has the -300 entry and
    // the type 6 entry, and with spread type 5 only the first is left. The 2025-01-01 entry at
    // +180 counts in January, although in UTC it falls on December 31.
    const Case cases[] = {
        {2024, 4, 0, 30, {{1, 1}, {30, 1}}}, {2024, 3, 0, 31, {{31, 2}}},
        {2024, 3, 5, 31, {{31, 1}}},         {2024, 2, 0, 29, {{29, 1}}},
        {2024, 5, 0, 31, {{1, 1}}},          {2024, 12, 0, 31, {{31, 1}}},
        {2025, 1, 0, 31, {{1, 1}}},          {2023, 2, 0, 28, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.year) + "-" + std::to_string(k.month));
        Filter f;
        f.spreadType = k.spreadType;
        Result<std::vector<int>> days = store.DayCounts(f, k.year, k.month);
        ASSERT_TRUE(days);
        // One count per day of the month, so the length also checks the month's length: 29 for
        // February 2024, 28 for February 2023.
        std::vector<int> want(k.days, 0);
        for (const auto& [day, entries] : k.marked)
            want[static_cast<std::size_t>(day - 1)] = entries;
        EXPECT_EQ(*days, want);
    }
    // Month 13 must fail as Invalid rather than return counts.
    Result<std::vector<int>> none = store.DayCounts({}, 2024, 13);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.failure().kind, Fault::Invalid);
}

}  // namespace
}  // namespace ovlanta::journal::test
