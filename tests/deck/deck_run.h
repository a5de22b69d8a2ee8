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

// Windows-1251 back to UTF-8 as it is, line ends unchanged, through the iconv
// wrapper (media/text_codec.h) in the direction the generator does not use.
// Strict, unlike the program's DecodeText: false with the reason when a byte
// has no character.
bool Cp1251ToUtf8Strict(const std::string& cp1251, std::string& utf8, std::string& error);

// "txt_N_T.txt" for every card and spread type.
std::vector<std::string> TextFileNames();

}  // namespace deck_test
