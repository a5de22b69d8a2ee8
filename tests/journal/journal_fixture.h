#pragma once
// Shared pieces of the journal tests: a fresh folder per test, entries to
// save, raw file access, and a small tmpfs for the faults only a real file
// system shows.
#include <gtest/gtest.h>

#include <string>

#include "journal/journal.h"

namespace ovlanta::journal::test {

// An entry of the given spread with `count` cards, the n-th card at place
// n + 1 (cards first + 0, first + 1, ... wrapping within 1..22).
Entry MakeEntry(int spreadType, int count, int first = 1);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// Runs SQL on the file with SQLite directly (not through the store).
void RawExec(const std::string& path, const std::string& sql);
std::string RawQueryText(const std::string& path, const std::string& sql);

class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name = "journal.sqlite") const { return dir_ + "/" + name; }
    Store OpenOrDie(const std::string& path, bool create = true, const Options& options = {});
    std::string dir_;
};

// A tmpfs of the given size mounted on a folder of its own; mounted() is
// false where mounting is not allowed (not root, or no mount namespace rights).
class Tmpfs {
  public:
    Tmpfs(const std::string& folder, std::size_t bytes);
    ~Tmpfs();
    bool mounted() const { return mounted_; }
    bool RemountReadOnly();

  private:
    std::string folder_;
    bool mounted_ = false;
};

}  // namespace ovlanta::journal::test
