// A session that moves no window keeps nothing between runs: a whole session
// on the real window (a full spread of 22 draws, Show deck, Reset, spread
// type changes, About) changes no file in the working directory, the home
// folder, the config, data and cache folders, the runtime folder or the temp
// folder. The first snapshot is taken before Qt starts, so whatever Qt itself
// writes counts too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "deckformat/card_files.h"
#include "tests/harness/temp_deck.h"
#include "tests/harness/window_harness.h"
#include "tests/robust/window_checks.h"
#include "ui/main/Main.h"

namespace fs = std::filesystem;

namespace ovlanta::robust {

using test::TempDeck;

namespace {

struct Entry {
    char kind = '?';
    long long size = 0;
    long long mtimeNs = 0;
    bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;

// Every file and folder under root with its size and modification time;
// a folder's time also changes when a file is made in it and removed again.
void Scan(const fs::path& root, Tree& tree) {
    std::error_code ec;
    auto add = [&tree](const fs::path& p) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return;
        const char kind = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : 'f';
        tree[p.string()] = {
            kind, kind == 'd' ? 0 : static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    };
    add(root);
    for (const auto& e :
         fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec))
        add(e.path());
}

struct Watched {
    std::vector<fs::path> roots;
    Tree before;
};
Watched* g_watched = nullptr;

std::string Differences(const Tree& before, const Tree& after) {
    std::string out;
    for (const auto& [path, entry] : after) {
        const auto old = before.find(path);
        if (old == before.end())
            out += "created " + path + " (" + std::to_string(entry.size) + " bytes)\n";
        else if (!(old->second == entry))
            out += "changed " + path + "\n";
    }
    for (const auto& [path, entry] : before)
        if (!after.count(path)) out += "removed " + path + "\n";
    return out;
}

void Session(test::Program& program) {
    Tmainw& w = program.W();
    program.OpenAndCloseAbout();
    for (int draw = 1; draw <= kCardCount; ++draw) {
        program.SpreadType(kFirstSpreadType + draw % 5);
        program.Start();
        program.Stop();
        QApplication::processEvents();
    }
    EXPECT_FALSE(w.BtnStart->isEnabled());
    EXPECT_EQ(CheckInvariants(w, true), "");
    EXPECT_EQ(w.SpreadCommands().State().DrawCount, kCardCount);
    program.OpenAndCloseAbout();
    program.ShowDeck();
    program.Start();
    program.Stop();
    program.Reset();
    program.SpreadType(9);
    EXPECT_EQ(CheckInvariants(w, true), "");
}

TEST(WritesNothing, WholeSessionLeavesEveryFolderAsItWas) {
    ASSERT_NE(g_watched, nullptr);
    {
        test::Program program;
        Session(program);
        EXPECT_TRUE(program.TakeBoxes().empty());
        EXPECT_EQ(program.AboutClosed(), 2);
    }
    QApplication::processEvents();
    Tree after;
    for (const fs::path& root : g_watched->roots) Scan(root, after);
    EXPECT_EQ(Differences(g_watched->before, after), "");
}

}  // namespace
}  // namespace ovlanta::robust

int main(int argc, char** argv) {
    // Fresh home, XDG and temp folders, set before Qt reads them.
    std::string pattern = (fs::temp_directory_path() / "ovlanta_writes.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 2;
    const fs::path base = pattern;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"},  {"XDG_CACHE_HOME", "cache"},
        {"XDG_DATA_HOME", "data"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"},
    };
    ovlanta::robust::Watched watched;
    for (const auto& [variable, name] : folders) {
        fs::create_directory(base / name);
        fs::permissions(base / name, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv(variable, (base / name).c_str(), 1);
        watched.roots.push_back(base / name);
    }
    // Test discovery runs the program without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        // The deck is the working directory: made before the first snapshot.
        ovlanta::robust::TempDeck deck;
        watched.roots.push_back(deck.Root());
        for (const fs::path& root : watched.roots) ovlanta::robust::Scan(root, watched.before);
        ovlanta::robust::g_watched = &watched;
        auto app = std::make_unique<QApplication>(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    fs::remove_all(base, ec);
    return result;
}
