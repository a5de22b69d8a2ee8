// Patterns over time: statistics for a period and entries per day of a
// month. Both read one narrow row per entry through the index on created.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "journal/store_impl.h"

namespace ovlanta::journal {
namespace {

constexpr std::int64_t kDay = 86400;
// Shorter periods count days instead of weeks for the cards that come back.
constexpr std::int64_t kFourWeeks = 28 * kDay;
constexpr int kComesBack = 3;

// Floor division: days before 1970 are negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The entry's local day, counted from 1970-01-01.
std::int64_t LocalDay(std::int64_t createdUnix, std::int64_t utcOffsetMinutes) {
    return FloorDiv(createdUnix + utcOffsetMinutes * 60, kDay);
}

// Days from 1970-01-01 to the first of a month (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Each card of the list once: bit n - 1 for card n.
std::uint32_t CardBits(std::string_view list) {
    std::uint32_t bits = 0;
    for (const int card : ParseCardList(list))
        if (card >= 1 && card <= kJournalCards) bits |= 1U << (card - 1);
    return bits;
}

}  // namespace

Result<Stats> Store::Statistics(const Filter& filter) const {
    Stats stats;
    // In double: the open ends of the range are the int64 limits.
    stats.byDays = static_cast<double>(filter.toUnix) - static_cast<double>(filter.fromUnix) <
                   static_cast<double>(kFourWeeks);
    // The weeks (days) each card came in; rows come in time order, so a
    // unit is mostly seen once, and a zone change only adds a repeat that
    // sort and unique take out.
    std::array<std::vector<std::int64_t>, kJournalCards> units;
    Status read = impl_->Read([&]() -> Failure {
        const FilterSql sql = impl_->FilterOf(filter);
        Stmt stmt(impl_->db.get(), "SELECT e.created, e.utc_offset, e.cards FROM entry e WHERE " +
                                       sql.where + " ORDER BY e.created");
        sql.Bind(stmt);
        int rc = SQLITE_ROW;
        while ((rc = stmt.step()) == SQLITE_ROW) {
            ++stats.entries;
            const std::int64_t day = LocalDay(stmt.integer(0), stmt.integer(1));
            // 1970-01-01 was a Thursday: weeks start on the Monday before it.
            const std::int64_t unit = stats.byDays ? day : FloorDiv(day + 3, 7);
            const std::uint32_t bits = CardBits(stmt.textView(2));
            for (std::size_t i = 0; i < units.size(); ++i) {
                if ((bits & (1U << i)) == 0) continue;
                ++stats.cards[i];
                if (units[i].empty() || units[i].back() != unit) units[i].push_back(unit);
            }
        }
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::sort(units[i].begin(), units[i].end());
        stats.spans[i] =
            static_cast<int>(std::unique(units[i].begin(), units[i].end()) - units[i].begin());
        if (stats.spans[i] >= kComesBack) stats.recurring.push_back(static_cast<int>(i) + 1);
    }
    std::stable_sort(stats.recurring.begin(), stats.recurring.end(), [&](int a, int b) {
        return stats.cards[static_cast<std::size_t>(a - 1)] >
               stats.cards[static_cast<std::size_t>(b - 1)];
    });
    return stats;
}

Result<std::vector<int>> Store::DayCounts(const Filter& filter, int year, int month) const {
    if (month < 1 || month > 12) return Failure{Fault::Invalid, impl_->path, "no such month"};
    const std::int64_t first = DaysFromCivil(year, month, 1);
    const std::int64_t next = month == 12 ? DaysFromCivil(std::int64_t{year} + 1, 1, 1)
                                          : DaysFromCivil(year, month + 1, 1);
    std::vector<int> days(static_cast<std::size_t>(next - first), 0);
    // A day on either side: an entry's local date may differ from its UTC
    // date by the zone's offset, which is under a day.
    Filter monthFilter = filter;
    monthFilter.fromUnix = (first - 1) * kDay;
    monthFilter.toUnix = (next + 1) * kDay - 1;
    Status read = impl_->Read([&]() -> Failure {
        const FilterSql sql = impl_->FilterOf(monthFilter);
        Stmt stmt(impl_->db.get(),
                  "SELECT e.created, e.utc_offset FROM entry e WHERE " + sql.where);
        sql.Bind(stmt);
        int rc = SQLITE_ROW;
        while ((rc = stmt.step()) == SQLITE_ROW) {
            const std::int64_t day = LocalDay(stmt.integer(0), stmt.integer(1));
            if (day >= first && day < next) ++days[static_cast<std::size_t>(day - first)];
        }
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return days;
}

}  // namespace ovlanta::journal
