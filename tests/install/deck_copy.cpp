/*
 * Builds scratch folders and runs the checker for the deck tests. ScratchDir makes a unique folder
 * with mkdtemp and deletes it with everything inside when destroyed; UpperCaseTree renames a
 * copied tree's entries, deepest first; RunChecker quotes each argument for the shell, runs the
 * checker through popen with stderr folded into stdout, and returns what it printed, split into
 * lines, with its exit status.
 */
#include "tests/install/deck_copy.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace deck_test {

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "ovlanta-deck-XXXXXX").string();
    // mkdtemp fills in the six X characters in place through data(), so pattern holds the new
    // folder's name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void UpperCaseTree(const fs::path& root) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries.push_back(entry.path());
    // Deeper paths first, so a folder is renamed after everything inside it.
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        // Depth is the number of path components, so root/card/5.jpg sorts before root/card;
        // renaming root/card first would leave the collected child paths pointing at a folder that
        // no longer exists.
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    for (const auto& path : entries) {
        std::string name = path.filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        fs::rename(path, path.parent_path() / name);
    }
}

namespace {

// Wraps a word in single quotes for the shell; each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string ShellWord(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

CheckerRun RunChecker(const std::vector<std::string>& args) {
    std::string command = ShellWord(OVLANTA_CHECKER);
    for (const auto& arg : args) command += " " + ShellWord(arg);
    // stderr goes into the same pipe, so lines holds both streams.
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen failed");
    CheckerRun run;
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    // A checker ended by a signal reports -1 instead of an exit status.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t start = 0;
    // Splits on '\n'; a final newline adds no empty entry, so "a\nb\n" gives {"a", "b"}, while a
    // blank line inside the output stays as an empty entry.
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        run.lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return run;
}

}  // namespace deck_test
