// Random commands on the real window: Start, Stop, Reset, Show deck, the five
// spread types and the About window, from a seeded generator, with the
// invariants and each command's own effect checked after every one.
// OVLANTA_STRESS_COMMANDS sets the count (100000 by default, 20000 under
// AddressSanitizer, which makes each command about four times slower) and
// OVLANTA_STRESS_SEED the seed, to replay a failure.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "deckformat/card_files.h"
#include "tests/harness/temp_deck.h"
#include "tests/harness/window_harness.h"
#include "tests/robust/window_checks.h"
#include "ui/main/Main.h"

namespace ovlanta::robust {

using test::TempDeck;

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr long kDefaultCommands = 20000;
#else
constexpr long kDefaultCommands = 100000;
#endif

// An unset or empty variable gives the fallback; a value strtol cannot read gives 0, so a
// non-numeric OVLANTA_STRESS_COMMANDS runs no commands.
long EnvNumber(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// Index 0 of CardDrawn is never counted, because cards are numbered from 1.
int DrawnCount(const SpreadState& s) {
    int n = 0;
    for (int card = 1; card <= kCardCount; ++card) n += s.CardDrawn[card] != 0;
    return n;
}

// The order of these values matches the order of the weights in Pick.
enum Command { kStart, kStop, kReset, kShowDeck, kType, kAbout };

// Long stretches without Reset or Show deck, so full spreads of 22 happen too.
Command Pick(std::mt19937& rng, bool dealing) {
    // In the mixed weights Start and Stop are each 10 of 28, Reset and Show deck 2 each, spread
    // type 3 and About 1. The deal weights give Reset and Show deck 0, so spreads can grow to
    // full.
    static const std::discrete_distribution<int> mixed({10, 10, 2, 2, 3, 1});
    static const std::discrete_distribution<int> deal({10, 10, 0, 0, 2, 1});
    auto pick = dealing ? deal : mixed;
    return static_cast<Command>(pick(rng));
}

TEST(Stress, RandomCommandsKeepTheSpreadConsistent) {
    const long count = EnvNumber("OVLANTA_STRESS_COMMANDS", kDefaultCommands);
    const auto seed = static_cast<std::uint32_t>(EnvNumber("OVLANTA_STRESS_SEED", 20081222));
    std::mt19937 rng(seed);
    TempDeck deck;
    test::Program program;
    Tmainw& w = program.W();
    const SpreadState& s = w.SpreadCommands().State();
    ASSERT_EQ(CheckInvariants(w, true), "");

    int fullSpreads = 0, draws = 0, abouts = 0;
    bool dealing = false;
    const auto began = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
        // At every 300th command a coin flip picks the mode, so whole stretches of 300 run with no
        // Reset and no Show deck.
        if (i % 300 == 0) dealing = std::bernoulli_distribution(0.5)(rng);
        const Command command = Pick(rng, dealing);
        // The snapshot, the drawn count and the shuffling flag are taken before the command, so
        // its own effect can be checked against them.
        const Snapshot before = Take(w);
        const int drawnBefore = DrawnCount(s);
        const bool shufflingBefore = w.SpreadCommands().Shuffling();
        std::string what;
        switch (command) {
            case kStart:
                what = "Start";
                program.Start();
                // Clicking a disabled Start must leave every field of the snapshot as it was.
                if (!before.start) {
                    EXPECT_EQ(Take(w), before) << "a disabled Start changed something";
                } else {
                    EXPECT_TRUE(w.SpreadCommands().Shuffling());
                    // After a shown deck Start begins a new spread: the counter becomes 1 and
                    // nothing is drawn. Otherwise the counter rises by one and the drawn cards
                    // stay the same until Stop.
                    EXPECT_EQ(s.DrawCount, before.deckShown ? 1 : before.drawCount + 1);
                    EXPECT_EQ(DrawnCount(s), before.deckShown ? 0 : drawnBefore)
                        << "after a shown deck Start resets";
                }
                break;
            case kStop:
                what = "Stop";
                program.Stop();
                if (!before.stop) {
                    EXPECT_EQ(Take(w), before) << "a disabled Stop changed something";
                } else {
                    // With every deck file intact, an enabled Stop must mean a shuffle is running.
                    ASSERT_TRUE(shufflingBefore)
                        << "Stop enabled without a shuffle, files all good";
                    EXPECT_FALSE(w.SpreadCommands().Shuffling());
                    // Each Stop adds exactly one drawn card; ASSERT ends the run here, because the
                    // checks that follow read the new card.
                    ASSERT_EQ(DrawnCount(s), drawnBefore + 1);
                    ++draws;
                    if (s.DrawCount == kCardCount) ++fullSpreads;
                    // The large picture shows the card the reading begins with.
                    const std::string head = "." + std::string(test::kTextLineHead);
                    // find returns the first entry. atoi then reads the card number that follows
                    // the marker, and that card's face colour must be the one in the centre of
                    // picture 23.
                    const auto at = s.ReadingHistory.find(head);
                    ASSERT_NE(at, std::string::npos);
                    const int card = std::atoi(s.ReadingHistory.c_str() + at + head.size());
                    EXPECT_EQ(s.CardDrawn[card], 1);
                    EXPECT_TRUE(SameColour(CentreColour(w, 23), TempDeck::ColourOf(card)));
                }
                break;
            case kReset:
                what = "Reset";
                program.Reset();
                // Reset clears the spread from any state but keeps the chosen spread type.
                EXPECT_FALSE(w.SpreadCommands().Shuffling());
                EXPECT_EQ(DrawnCount(s), 0);
                EXPECT_EQ(s.DrawCount, 0);
                EXPECT_TRUE(w.BtnStart->isEnabled());
                EXPECT_EQ(s.SpreadType, before.spreadType);
                break;
            case kShowDeck: {
                what = "Show deck";
                program.ShowDeck();
                if (shufflingBefore) {
                    // Refused until the draw: the item is greyed.
                    EXPECT_FALSE(w.N[16]->isEnabled());
                    EXPECT_EQ(Take(w), before) << "Show deck was taken while shuffling";
                    break;
                }
                // Only the deck-shown flag may differ from the earlier snapshot.
                Snapshot expected = before;
                expected.deckShown = 1;
                EXPECT_EQ(Take(w), expected) << "Show deck changed more than the table";
                // Place n must name card n, so the shown deck lays out the cards in order.
                for (int place = 1; place <= kCardCount; ++place)
                    EXPECT_EQ(w.Image.at(static_cast<std::size_t>(place))->accessibleName(),
                              QStringLiteral("Место %1: ").arg(place) +
                                  QString::fromUtf8(CardName(place).data()));
                break;
            }
            case kType: {
                // The code may equal the current type; the expected snapshot is the same either
                // way.
                const int code =
                    std::uniform_int_distribution<int>(kFirstSpreadType, kLastSpreadType)(rng);
                what = "spread type " + std::to_string(code);
                program.SpreadType(code);
                Snapshot expected = before;
                expected.spreadType = code;
                // One '1' goes at code - kFirstSpreadType; for kFirstSpreadType + 2 the string is
                // "00100".
                expected.checked = std::string(5, '0');
                expected.checked[static_cast<std::size_t>(code - kFirstSpreadType)] = '1';
                EXPECT_EQ(Take(w), expected);
                break;
            }
            case kAbout: {
                what = "About";
                // The closed counter must rise by exactly one, which proves the window opened and
                // closed.
                const int closed = program.AboutClosed();
                program.OpenAndCloseAbout();
                EXPECT_EQ(program.AboutClosed(), closed + 1) << "the About window did not show";
                EXPECT_EQ(Take(w), before) << "opening and closing About changed the spread";
                ++abouts;
                break;
            }
        }
        // The strict invariants are checked after every command; the message carries the index,
        // the command and the seed needed to replay the run.
        const std::string broken = CheckInvariants(w, true);
        ASSERT_EQ(broken, "") << "after command " << i << " (" << what << "), seed " << seed;
        // The deck's files are all good, so any message box means a fault.
        ASSERT_TRUE(program.TakeBoxes().empty())
            << "a box after command " << i << " (" << what << ")";
        // EXPECT failures above do not stop the loop by themselves; this ends the run at the first
        // command that had one.
        if (::testing::Test::HasFailure())
            FAIL() << "after command " << i << " (" << what << "), seed " << seed;
        // Queued events run every 64 commands, starting with command 0.
        if (i % 64 == 0) QApplication::processEvents();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("stress: %ld commands in %.1f s: %d draws, %d full spreads, %d About\n", count,
                seconds, draws, fullSpreads, abouts);
    // The mix above is meant to reach every state; a run that never filled a
    // spread would not have tried the full state's buttons.
    if (count >= 10000) {
        EXPECT_GT(fullSpreads, 0);
    }
}

}  // namespace
}  // namespace ovlanta::robust
