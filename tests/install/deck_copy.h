#pragma once
// Scratch copies of the sample deck for the checker tests, and running the
// checker on them.
#include <filesystem>
#include <string>
#include <vector>

namespace deck_test {

// A fresh folder under the system temp dir, removed with the object.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Renames every file and folder below root to upper case, deepest first.
void UpperCaseTree(const std::filesystem::path& root);

struct CheckerRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // stdout and stderr, one entry per line
};

// Runs the checker with the given arguments (each passed as one word).
CheckerRun RunChecker(const std::vector<std::string>& args);

}  // namespace deck_test
