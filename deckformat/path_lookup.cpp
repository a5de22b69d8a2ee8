#include "deckformat/path_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace ovlanta {
namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Folds ASCII letters and the Cyrillic capitals U+0400..U+042F (Ё, А..Я and
// the rest of that block) to lower case; every other byte stays as it is.
std::string FoldCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xD0 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            ++i;
            if (d >= 0x80 && d <= 0x8F) {  // U+0400..U+040F -> U+0450..U+045F
                out += '\xD1';
                out += static_cast<char>(d + 0x10);
            } else if (d >= 0x90 && d <= 0x9F) {  // U+0410..U+041F -> U+0430..U+043F
                out += '\xD0';
                out += static_cast<char>(d + 0x20);
            } else if (d >= 0xA0 && d <= 0xAF) {  // U+0420..U+042F -> U+0440..U+044F
                out += '\xD1';
                out += static_cast<char>(d - 0x20);
            } else {
                out += '\xD0';
                out += static_cast<char>(d);
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The entry of dir whose name equals component up to case, or nullopt.
std::optional<std::string> FindInFolder(const std::string& dir, std::string_view component) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), &::closedir);
    if (!d) return std::nullopt;
    const std::string wanted = FoldCase(component);
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (FoldCase(name) == wanted) return std::string(name);
    }
    return std::nullopt;
}

}  // namespace

std::string ResolvePath(std::string_view name) {
    std::string plain(name);
    for (char& c : plain) {
        if (c == '\\') c = '/';
    }
    // Deck names are relative to the working directory even with a leading
    // separator: never let one reach the root of the file system.
    plain.erase(0, std::min(plain.find_first_not_of('/'), plain.size()));
    if (plain.empty() || Exists(plain)) return plain;

    std::vector<std::string_view> parts;
    std::string_view rest = plain;
    std::string resolved;  // relative: the leading separators are gone
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }

    for (const std::string_view part : parts) {
        std::string next = resolved;
        if (!next.empty() && next.back() != '/') next += '/';
        // "." and ".." and empty components (doubled slashes) mean what they say.
        if (part.empty() || part == "." || part == "..") {
            if (!part.empty()) next += part;
            resolved = std::move(next);
            continue;
        }
        std::string exact = next + std::string(part);
        if (Exists(exact)) {
            resolved = std::move(exact);
            continue;
        }
        const auto found = FindInFolder(resolved, part);
        if (!found) return plain;
        resolved = next + *found;
    }
    return resolved;
}

}  // namespace ovlanta
