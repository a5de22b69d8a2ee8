#pragma once
// Runs the deck generator and reads what it wrote.
#include <filesystem>
#include <string>
#include <vector>

namespace deck_test {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string errors;  // the generator's standard error
};

// Runs the generator with --out out --texts texts and, unless empty, --help help.
RunResult RunGenerator(const fs::path& out, const fs::path& texts, const fs::path& help);

std::string ReadBytes(const fs::path& file);
void WriteBytes(const fs::path& file, const std::string& bytes);

// A fresh empty folder under the system's temporary folder.
fs::path MakeTempDir(const std::string& tag);

fs::path SourceDir();

// "txt_N_T.txt" for every card and spread type.
std::vector<std::string> TextFileNames();

}  // namespace deck_test
