// What a reader meets in the built deck's texts: a yes-or-no answer that says
// yes or no at once and a deck that does not lean to one side, texts that read
// as written for each card rather than one form filled in 22 times, and free
// spread texts of one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "deckformat/card_files.h"
#include "tests/deck/deck_run.h"

namespace deck_test {
namespace {

constexpr int kYesNoType = 8;
constexpr int kFreeType = 9;

using Paragraphs = std::vector<std::string>;

class DeckTexts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = MakeTempDir("texts");
        const RunResult r = RunGenerator(root_ / "deck", SourceDir() / "data" / "texts", {});
        exitCode_ = r.exitCode;
        errors_ = r.errors;
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    void SetUp() override { ASSERT_EQ(exitCode_, 0) << errors_; }

    // The built file of card n for spread type t, back in UTF-8, split at its
    // CR LF line ends; the line break after the last line opens no paragraph.
    static Paragraphs Read(int n, int t) {
        const std::string name = "txt_" + std::to_string(n) + "_" + std::to_string(t) + ".txt";
        std::string utf8, error;
        if (!Cp1251ToUtf8Strict(ReadBytes(root_ / "deck" / "text" / name), utf8, error))
            ADD_FAILURE() << name << ": " << error;
        Paragraphs lines;
        std::size_t start = 0;
        while (start < utf8.size()) {
            std::size_t end = utf8.find("\r\n", start);
            if (end == std::string::npos) end = utf8.size();
            lines.push_back(utf8.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static fs::path root_;
    static int exitCode_;
    static std::string errors_;
};

fs::path DeckTexts::root_;
int DeckTexts::exitCode_ = -1;
std::string DeckTexts::errors_;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Join(const std::vector<std::string>& words, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < words.size(); ++i) out += (i ? " " : "") + words[i];
    return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The card's name as the first line gives it: " «Name» ...".
std::string CardName(const std::string& firstLine) {
    const std::string open = " «", close = "»";
    if (firstLine.rfind(open, 0) != 0) return {};
    const std::size_t end = firstLine.find(close, open.size());
    return end == std::string::npos ? std::string()
                                    : firstLine.substr(open.size(), end - open.size());
}

TEST_F(DeckTexts, EveryTextNamesItsCardFirstAndFreeSpreadTextsAreOneLine) {
    for (int n = 1; n <= ovlanta::kCardCount; ++n) {
        const std::string name = CardName(Read(n, 5).at(0));
        EXPECT_FALSE(name.empty()) << "card " << n << ": no « » name at the start";
        for (int t = 5; t <= kFreeType; ++t) {
            SCOPED_TRACE("card " + std::to_string(n) + ", type " + std::to_string(t));
            const Paragraphs text = Read(n, t);
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(CardName(text[0]), name);
            if (t == kFreeType) {
                EXPECT_EQ(text.size(), 1u) << "only the first line is ever shown";
            }
        }
    }
}

// A personality text speaks of the card's figure as the arcana book draws
// it: the five cards whose figure is a woman as «она», with no «он» form
// left over from a text about "a person"; the others as «он».
TEST_F(DeckTexts, PersonalityTextsSpeakOfAWomanAsShe) {
    constexpr int kPersonalityType = 6;
    const std::set<int> women{2, 3, 8, 11, 17};
    // Words that can stand only for a man (его can also be "its", so is left out).
    const std::set<std::string> he{"он", "Он", "него", "ему", "Ему", "ним", "нём"};
    const std::set<std::string> she{"она", "Она", "неё", "ней", "ей", "Ей", "её", "Её"};
    for (int n = 1; n <= ovlanta::kCardCount; ++n) {
        SCOPED_TRACE("card " + std::to_string(n));
        int heWords = 0, sheWords = 0;
        for (const std::string& line : Read(n, kPersonalityType)) {
            for (std::string word : Words(line)) {
                while (!word.empty() &&
                       std::string(",.;:!?)").find(word.back()) != std::string::npos)
                    word.pop_back();
                heWords += he.count(word) ? 1 : 0;
                sheWords += she.count(word) ? 1 : 0;
            }
        }
        if (women.count(n)) {
            EXPECT_EQ(heWords, 0);
            EXPECT_GE(sheWords, 3);
        } else {
            EXPECT_GE(heWords, 1);
        }
    }
}

// The answer follows the name at once: " «Name» — Да." or " «Name» — Нет,"
// (a full stop or a comma after the word, so "Да, если…" still opens with Да).
TEST_F(DeckTexts, YesOrNoTextsAnswerInTheirFirstWordsAndNearlyBalance) {
    int yes = 0, no = 0;
    for (int n = 1; n <= ovlanta::kCardCount; ++n) {
        const std::string first = Read(n, kYesNoType).at(0);
        SCOPED_TRACE(first);
        const std::string head = " «" + CardName(first) + "» — ";
        ASSERT_EQ(first.rfind(head, 0), 0u) << "no « » name and dash before the answer";
        const std::string answer = first.substr(head.size());
        const bool isYes = answer.rfind("Да.", 0) == 0 || answer.rfind("Да,", 0) == 0;
        const bool isNo = answer.rfind("Нет.", 0) == 0 || answer.rfind("Нет,", 0) == 0;
        EXPECT_TRUE(isYes || isNo) << "the answer is neither a plain Да nor a plain Нет";
        yes += isYes;
        no += isNo;
    }
    // Near balance: 10 to 12 of the 22 cards say yes.
    EXPECT_GE(yes, 10) << yes << " yes, " << no << " no";
    EXPECT_LE(yes, 12) << yes << " yes, " << no << " no";
}

// A label that opens a paragraph: up to three words ending in a colon or
// followed by a dash («Совет:», «Риск —», «Сильные стороны —»).
std::string Label(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size() && i < 3; ++i) {
        if (EndsWith(words[i], ":")) return Join(words, i + 1);
        if (i > 0 && words[i] == "—") return Join(words, i + 1);
    }
    return {};
}

struct OpeningRule {
    const char* what;
    bool lastParagraphOnly;
    std::function<std::string(const std::vector<std::string>&)> key;  // "" when it has none
    std::size_t maxFiles;  // how many files of one type may share a key
};

TEST_F(DeckTexts, CardsOfOneSpreadTypeDoNotShareParagraphOpenings) {
    const OpeningRule rules[] = {
        {"first three words of a paragraph", false,
         [](const std::vector<std::string>& w) { return Join(w, 3); }, 1},
        {"label opening a paragraph", false, Label, 1},
        {"first word of the closing paragraph", true,
         [](const std::vector<std::string>& w) { return Join(w, 1); }, 3},
    };
    for (const OpeningRule& rule : rules) {
        for (int t = 5; t <= kYesNoType; ++t) {
            std::map<std::string, std::set<int>> cardsByKey;
            for (int n = 1; n <= ovlanta::kCardCount; ++n) {
                const Paragraphs text = Read(n, t);
                // The first line is the card's own headline; its name differs anyway.
                const std::size_t from = rule.lastParagraphOnly ? text.size() - 1 : 1;
                for (std::size_t i = std::max<std::size_t>(from, 1); i < text.size(); ++i) {
                    const std::string key = rule.key(Words(text[i]));
                    if (!key.empty()) cardsByKey[key].insert(n);
                }
            }
            for (const auto& [key, cards] : cardsByKey) {
                std::string list;
                for (int n : cards) list += " " + std::to_string(n);
                EXPECT_LE(cards.size(), rule.maxFiles)
                    << rule.what << " \"" << key << "\" in type " << t << ", cards" << list;
            }
        }
    }
}

}  // namespace
}  // namespace deck_test
