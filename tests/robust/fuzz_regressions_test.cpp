// Inputs the fuzzers found faults with, fed through the public API.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/path_lookup.h"

namespace ovlanta {
namespace {

namespace fs = std::filesystem;

class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ovlanta_regress.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        previous_ = fs::current_path();
        fs::create_directories(root_ / "card");
        std::ofstream(root_ / "card" / "0000.jpg") << "x";
        fs::current_path(root_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    fs::path root_, previous_;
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
