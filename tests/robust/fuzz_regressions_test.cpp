// Inputs the fuzzers found faults with, fed through the public API.
#include <gtest/gtest.h>

#include "deckformat/path_lookup.h"
#include "tests/engine/test_support.h"

namespace ovlanta {
namespace {

// A fresh working directory holding one deck file.
class InTempDir : public test::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (HasFatalFailure()) return;
        test::WriteFile("card/0000.jpg", "x");
    }
};

// A leading separator once turned a deck name into a path from the root of
// the file system ("\card\0000.jpg" -> "/card/0000.jpg").
TEST_F(InTempDir, LeadingSeparatorsStayInTheWorkingDirectory) {
    const struct {
        const char* name;
        const char* expected;
    } rows[] = {
        {"\\card\\0000.jpg", "card/0000.jpg"},
        {"\\\\CARD\\0000.JPG", "card/0000.jpg"},
        {"\\01.jpgg", "01.jpgg"},
        {"/etc/passwd", "etc/passwd"},
        {"\\", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(ResolvePath(row.name), row.expected) << row.name;
}

}  // namespace
}  // namespace ovlanta
