// The generator refuses text sources it cannot turn into a deck, names the
// file, and still writes everything else.
#include <gtest/gtest.h>

#include "tests/deck/deck_run.h"

namespace deck_test {
namespace {

// Each test gets a fresh temporary root whose texts folder holds every source name from
// TextFileNames(), all with the same two lines, and TearDown removes the whole root.
class DeckErrors : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = MakeTempDir("err");
        texts_ = root_ / "texts";
        fs::create_directory(texts_);
        // A small, complete set of sources; each case spoils one of them.
        for (const std::string& name : TextFileNames())
            WriteBytes(texts_ / name, "Строка один\nСтрока два\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_, texts_;
};

TEST_F(DeckErrors, CompleteSourcesGiveACompleteDeck) {
    const RunResult r = RunGenerator(root_ / "deck", texts_, {});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    // The expected bytes end each line in CR LF where the source had only LF.
    EXPECT_EQ(
        ReadBytes(root_ / "deck" / "text" / "txt_22_9.txt"),
        "\xD1\xF2\xF0\xEE\xEA\xE0 \xEE\xE4\xE8\xED\r\n\xD1\xF2\xF0\xEE\xEA\xE0 \xE4\xE2\xE0\r\n");
}

// Both missing names must appear in the errors, yet the other texts, a card picture and the clip
// are still written and no file stands in for a missing text.
TEST_F(DeckErrors, MissingSourceFailsNamingItAndTheRestIsWritten) {
    fs::remove(texts_ / "txt_13_7.txt");
    fs::remove(texts_ / "txt_2_9.txt");
    const RunResult r = RunGenerator(root_ / "deck", texts_, {});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.errors.find("txt_13_7.txt"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("txt_2_9.txt"), std::string::npos) << r.errors;
    EXPECT_TRUE(fs::exists(root_ / "deck" / "text" / "txt_13_8.txt"));
    EXPECT_FALSE(fs::exists(root_ / "deck" / "text" / "txt_13_7.txt"));
    EXPECT_TRUE(fs::exists(root_ / "deck" / "card" / "22.jpg"));
    EXPECT_TRUE(fs::exists(root_ / "deck" / "svecha.avi"));
}

// One spoiled source: what labels the case in the trace, content is written over a single text,
// reason must appear in the messages.
struct BadSource {
    const char* what;
    std::string content;
    const char* reason;  // a word the message must contain
};

TEST_F(DeckErrors, UnwritableOrBrokenTextFailsNamingTheFile) {
    const BadSource cases[] = {
        {"a check mark has no Windows-1251 form", "Да \xE2\x9C\x93\n", "Windows-1251"},
        {"a CJK character", "\xE6\x97\xA5\n", "Windows-1251"},
        {"a broken UTF-8 sequence", "\xD0\x28\n", "UTF-8"},
        {"a sequence cut off at the end", "Маг\xD0", "UTF-8"},
        {"a carriage return alone", "один\rдва\n", "carriage return"},
    };
    // All cases spoil the same file, txt_5_6.txt, so the rest of the set stays valid between runs.
    for (const BadSource& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(texts_ / "txt_5_6.txt", c.content);
        const RunResult r = RunGenerator(root_ / "deck", texts_, {});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.errors.find("txt_5_6.txt"), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
        // The deck is removed so the next case runs into an empty output folder.
        fs::remove_all(root_ / "deck");
    }
}

// The help folder and its inner help folder exist but hold no help.hhp, and the error must name
// that project file.
TEST_F(DeckErrors, MissingHelpProjectFails) {
    const fs::path help = root_ / "help";
    fs::create_directories(help / "help");
    const RunResult r = RunGenerator(root_ / "deck", texts_, help);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.errors.find("help.hhp"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace deck_test
