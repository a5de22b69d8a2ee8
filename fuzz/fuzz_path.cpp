// Deck name lookup on arbitrary names inside a small deck-like tree: the
// result is always a relative POSIX path, and it only differs from the plain
// mapping when it names something that exists or the same name up to case.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "deckformat/path_lookup.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view name, const std::string& result) {
    std::fprintf(stderr, "fuzz_path: %s (result \"%s\", name of %zu bytes)\n", what, result.c_str(),
                 name.size());
    std::abort();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

// A ".." component anywhere in a '/'-separated path.
bool HasParentStep(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The name with repeated and trailing separators dropped and letters folded to lower
// case (ASCII and the Cyrillic capitals, the way a case-insensitive disk sees them).
std::string Canonical(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto c = static_cast<unsigned char>(path[i]);
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c == 0xD0 && i + 1 < path.size()) {
            const auto d = static_cast<unsigned char>(path[i + 1]);
            ++i;
            if (d >= 0x80 && d <= 0x8F) {
                out += "\xD1";
                out += static_cast<char>(d + 0x10);
            } else if (d >= 0x90 && d <= 0x9F) {
                out += "\xD0";
                out += static_cast<char>(d + 0x20);
            } else if (d >= 0xA0 && d <= 0xAF) {
                out += "\xD1";
                out += static_cast<char>(d - 0x20);
            } else {
                out += static_cast<char>(c);
                out += static_cast<char>(d);
            }
            continue;
        }
        out += static_cast<char>(c);
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

std::string g_tree;

void RemoveTree() {
    std::error_code ec;
    std::filesystem::remove_all(g_tree, ec);
}

void MakeFile(const char* path) {
    std::ofstream(path) << "x";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/ovlanta_fuzz_path.XXXXXX";
    if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) {
        std::perror("fuzz_path: temp tree");
        std::abort();
    }
    // The corpus and crash paths given to libFuzzer must be absolute: we leave its directory.
    g_tree = dir;
    std::atexit(RemoveTree);
    // Folders and files in the shapes a deck copied from a case-insensitive disk has.
    for (const char* d : {"card", "Text", "HELP", "Карты", "card/sub", "text"}) ::mkdir(d, 0755);
    for (const char* f :
         {"card/01.jpg", "card/010.JPG", "card/0000.jpg", "card/sub/Deep.txt", "Text/TXT_1_5.txt",
          "text/txt_2_9.txt", "HELP/Help.CHM", "Карты/Шут.jpg", "svecha.avi", "SVECHA.AVI"})
        MakeFile(f);
    // A loop and a dangling link: the lookup must neither hang nor fail on them.
    if (::symlink(".", "card/loop") != 0 || ::symlink("nowhere", "card/dangling") != 0) {
        std::perror("fuzz_path: symlink");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string result = ovlanta::ResolvePath(name);

    if (result.find('\\') != std::string::npos) Fail("backslash left in the result", name, result);
    if (!result.empty() && result.front() == '/') Fail("absolute result", name, result);

    std::string plain(name);
    for (char& c : plain)
        if (c == '\\') c = '/';
    const bool plainIsSafe = !plain.empty() && plain.front() != '/' &&
                             plain.find('\0') == std::string::npos && !HasParentStep(plain);
    if (!plainIsSafe) return 0;
    if (HasParentStep(result)) Fail("a parent step the name did not have", name, result);
    if (Exists(plain) && result != plain) Fail("an existing path was changed", name, result);
    // A changed path either names what exists or differs from the name only
    // in letter case and doubled separators.
    if (result != plain && !Exists(result) && Canonical(result) != Canonical(plain))
        Fail("changed to another path that does not exist", name, result);
    return 0;
}
