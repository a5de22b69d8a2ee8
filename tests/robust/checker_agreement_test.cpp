// The deck checker against the program, over the very rows the window is
// tried with: every file the program reports (a picture report or the
// "cannot open" message) the checker reports as broken, and every file the
// program draws from it passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "deckformat/path_lookup.h"
#include "tests/harness/temp_deck.h"
#include "tests/robust/bad_input_rows.h"
#include "tools/check_deck/deck_check.h"

namespace ovlanta::robust {
namespace {

class CheckerAgreement : public ::testing::TestWithParam<Row> {};

TEST_P(CheckerAgreement, ReportsExactlyTheFilesTheProgramRefuses) {
    const Row& row = GetParam();
    TempDeck deck;
    // The untouched deck first: nothing of the row's kind is broken yet.
    for (const DeckProblem& p : CheckDeck().problems) {
        for (const std::string& name : NamesOf(row.target))
            ASSERT_FALSE(p.fatal && p.file == ResolvePath(name)) << p.file << ": " << p.reason;
    }
    row.breakFiles(deck);
    if (row.skipWhy) {
        const std::string why = row.skipWhy(deck);
        if (!why.empty()) GTEST_SKIP() << why;
    }
    const bool programRefuses = row.atCreate != Outcome::Normal || row.atDraw != Outcome::Normal;
    const DeckReport report = CheckDeck();
    for (const std::string& name : NamesOf(row.target)) {
        const std::string path = ResolvePath(name);
        const auto found = std::find_if(report.problems.begin(), report.problems.end(),
                                        [&](const DeckProblem& p) { return p.file == path; });
        const bool checkerRefuses = found != report.problems.end() && found->fatal;
        EXPECT_EQ(checkerRefuses, programRefuses)
            << name << (found != report.problems.end() ? ": " + found->reason : "");
    }
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, CheckerAgreement, ::testing::ValuesIn(Rows()), RowName);

}  // namespace
}  // namespace ovlanta::robust
