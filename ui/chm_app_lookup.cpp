/*
 * Answers whether a CHM handler exists by reading the XDG files directly, without starting
 * anything. The search paths come from the environment. The mimeapps.list files and .desktop files
 * are parsed as ini sections, and a desktop id is resolved to its first matching file across the
 * data folders. DesktopHasChmApplication first walks the association lists in priority order,
 * collecting removed ids. It then falls back to scanning every applications folder for .desktop
 * files that declare a CHM type. Files larger than 1 MiB, or ones that are not regular files, read
 * as empty.
 */
#include "ui/chm_app_lookup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace ovlanta {
namespace fs = std::filesystem;
namespace {

// The registered type and the older names desktop files still use.
constexpr std::string_view kChmTypes[] = {"application/vnd.ms-htmlhelp", "application/x-chm",
                                          "application/chm"};
// Desktop and list files are small; anything larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

// Exact, case-sensitive comparison against each known name.
bool IsChmType(std::string_view type) {
    for (std::string_view t : kChmTypes)
        if (type == t) return true;
    return false;
}

// Strips spaces, tabs and the carriage return left by CRLF line endings; an all-blank input gives
// an empty string.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

std::vector<std::string> SplitList(std::string_view s) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The bound is <= so that a last item without a trailing semicolon is still taken. For
    // "a;;b;": "a", an empty item that is dropped, "b", and then an empty tail, after which start
    // is 6 > 5 and the loop stops.
    while (start <= s.size()) {
        const std::size_t end = std::min(s.find(';', start), s.size());
        if (std::string item = Trim(s.substr(start, end - start)); !item.empty())
            items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
}

std::vector<std::string> Paths(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // An unset or empty variable uses the fallback. Only absolute entries are kept, so an empty
    // fallback (HOME unset) gives no folders.
    std::string list = value && *value ? value : fallback;
    std::vector<std::string> paths;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ':');)
        if (!item.empty() && item.front() == '/') paths.push_back(item);
    return paths;
}

// key -> value of the lines in one [section] of an ini-style file.
using Section = std::vector<std::pair<std::string, std::string>>;

std::vector<std::pair<std::string, Section>> ReadIni(const fs::path& file) {
    std::vector<std::pair<std::string, Section>> sections;
    std::error_code ec;
    // file_size returns (uintmax_t)-1 on failure, which exceeds the limit, so a file whose size
    // cannot be read also gives no sections.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxFileBytes) return sections;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        // Sections keep their file order and duplicates. Key lines before the first header, and
        // lines without "=", are ignored.
        if (line.front() == '[' && line.back() == ']') {
            sections.emplace_back(line.substr(1, line.size() - 2), Section{});
        } else if (const auto eq = line.find('='); eq != std::string::npos && !sections.empty()) {
            sections.back().second.emplace_back(Trim(line.substr(0, eq)),
                                                Trim(line.substr(eq + 1)));
        }
    }
    return sections;
}

struct Application {
    bool hidden = false;
    bool handlesChm = false;
};

// The desktop file for an id ("vendor-app.desktop" may live in vendor/app.desktop).
std::optional<Application> FindApplication(const XdgFolders& folders, const std::string& id) {
    for (const std::string& data : folders.data) {
        const fs::path apps = fs::path(data) / "applications";
        // Each dash is tried on its own as a folder separator. For "a-b-c.desktop" the candidates
        // are a-b-c.desktop, a/b-c.desktop and a-b/c.desktop, searched in data folder order.
        std::vector<fs::path> candidates{apps / id};
        for (std::size_t dash = id.find('-'); dash != std::string::npos;
             dash = id.find('-', dash + 1)) {
            std::string nested = id;
            nested[dash] = '/';
            candidates.push_back(apps / nested);
        }
        for (const fs::path& file : candidates) {
            // A candidate without a Desktop Entry section is passed over. The first one that has
            // it decides, even when it lists no CHM type.
            for (const auto& [name, keys] : ReadIni(file)) {
                if (name != "Desktop Entry") continue;
                Application app;
                for (const auto& [key, value] : keys) {
                    // NoDisplay only keeps it out of menus; Hidden means deleted.
                    if (key == "Hidden") app.hidden = value == "true";
                    if (key == "MimeType")
                        for (const std::string& type : SplitList(value))
                            app.handlesChm |= IsChmType(type);
                }
                // Only the first file found for an id counts, as for desktops.
                return app;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

XdgFolders XdgFoldersFromEnvironment() {
    XdgFolders folders;
    const char* home = std::getenv("HOME");
    // With HOME unset, the home defaults are empty, and Paths then drops them unless the
    // XDG_*_HOME variable is set.
    const std::string homeDir = home ? home : "";
    const std::string configHome = homeDir.empty() ? "" : homeDir + "/.config";
    const std::string dataHome = homeDir.empty() ? "" : homeDir + "/.local/share";
    folders.config = Paths("XDG_CONFIG_HOME", configHome.c_str());
    for (std::string& p : Paths("XDG_CONFIG_DIRS", "/etc/xdg")) folders.config.push_back(p);
    folders.data = Paths("XDG_DATA_HOME", dataHome.c_str());
    for (std::string& p : Paths("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.data.push_back(p);
    return folders;
}

bool DesktopHasChmApplication(const XdgFolders& folders) {
    // The association tables, most important first.
    std::vector<fs::path> lists;
    // Config lists come before the data folders' lists, and the home folder comes before the
    // system folders in each group.
    for (const std::string& c : folders.config) lists.push_back(fs::path(c) / "mimeapps.list");
    for (const std::string& d : folders.data)
        lists.push_back(fs::path(d) / "applications" / "mimeapps.list");

    // Removals accumulate across lists and sections in reading order. A removal only hides an id
    // from entries read after it, including the whole directory scan below.
    std::set<std::string> removed;
    for (const fs::path& list : lists) {
        for (const auto& [name, keys] : ReadIni(list)) {
            for (const auto& [type, value] : keys) {
                if (!IsChmType(type)) continue;
                for (const std::string& id : SplitList(value)) {
                    if (name == "Removed Associations") {
                        removed.insert(id);
                    } else if ((name == "Default Applications" || name == "Added Associations") &&
                               !removed.contains(id)) {
                        // Here the desktop file only has to exist and not be Hidden. Its own
                        // MimeType is not checked, because the association list already names the
                        // type.
                        const auto app = FindApplication(folders, id);
                        if (app && !app->hidden) return true;
                    }
                }
            }
        }
    }

    // Applications that declare the type themselves.
    std::set<std::string> seen;
    for (const std::string& data : folders.data) {
        const fs::path apps = fs::path(data) / "applications";
        std::error_code ec;
        // With the error_code overloads, a missing applications folder sets ec and the loop body
        // never runs, instead of throwing.
        fs::recursive_directory_iterator it(apps, fs::directory_options::skip_permission_denied,
                                            ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Recursion stops below depth 4, which bounds the walk on deep or looping trees.
            if (it.depth() > 4) it.disable_recursion_pending();
            if (it->path().extension() != ".desktop") continue;
            // The id is the path below applications with slashes as dashes: vendor/app.desktop
            // becomes vendor-app.desktop, the same id FindApplication maps back.
            std::string id = fs::relative(it->path(), apps, ec).string();
            for (char& c : id)
                if (c == '/') c = '-';
            // A file earlier in the search path hides later ones with its id.
            if (!seen.insert(id).second || removed.contains(id)) continue;
            // The id is resolved again from the first data folder, so a same-id file in an earlier
            // folder decides, not the file being iterated.
            const auto app = FindApplication(folders, id);
            if (app && app->handlesChm && !app->hidden) return true;
        }
    }
    return false;
}

}  // namespace ovlanta
