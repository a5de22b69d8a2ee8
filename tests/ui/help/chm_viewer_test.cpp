// The desktop's CHM application through GIO, on XDG folders the test writes.
// GIO reads the application folders once per process, so each launch runs in
// a child process forked for it: this process never calls GIO, and every test
// meets its own folders however the tests are run.
#include "ui/help/chm_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace ovlanta {
namespace {
namespace fs = std::filesystem;

class ChmViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("ovlanta_gio_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "data/applications");
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "none");
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root_ / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root_ / "none").c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override {
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }

    // An application for CHM documents, installed as a package installs one:
    // its desktop file, and the type's entry in mimeinfo.cache that
    // update-desktop-database writes (GIO reads types from there).
    void InstallViewer(const std::string& exec) {
        const fs::path applications = root_ / "data/applications";
        std::ofstream(applications / "fake-chm-viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Fake CHM viewer\nExec=" << exec
            << " %f\nMimeType=application/vnd.ms-htmlhelp;\n";
        std::ofstream(applications / "mimeinfo.cache")
            << "[MIME Cache]\napplication/vnd.ms-htmlhelp=fake-chm-viewer.desktop;\n";
    }

    enum class Launch { Started, NotStarted, ChildFailed };

    // LaunchChmViewer in a fresh child, which reads the folders set above.
    static Launch LaunchInChild(const std::string& path) {
        const pid_t child = ::fork();
        if (child < 0) return Launch::ChildFailed;
        if (child == 0) ::_exit(LaunchChmViewer(path) ? 0 : 1);
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Launch::ChildFailed;
        switch (WEXITSTATUS(status)) {
            case 0:
                return Launch::Started;
            case 1:
                return Launch::NotStarted;
            default:
                return Launch::ChildFailed;
        }
    }

    std::string Opened() const {
        // The viewer runs on its own; give it a few seconds.
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(root_ / "opened");
            std::string text((std::istreambuf_iterator<char>(in)), {});
            if (!text.empty()) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

    fs::path root_;
};

// The script writes the file it was given to "opened".
TEST_F(ChmViewerTest, StartsTheDefaultApplicationOnTheDocument) {
    const fs::path script = root_ / "viewer.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (root_ / "opened").string()
                          << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    InstallViewer(script.string());
    const std::string document = (root_ / "Справка с пробелом.chm").string();
    std::ofstream(document) << "ITSF";
    EXPECT_EQ(LaunchInChild(document), Launch::Started);
    EXPECT_EQ(Opened(), document);
}

TEST_F(ChmViewerTest, NoApplicationForTheType) {
    EXPECT_EQ(LaunchInChild((root_ / "help.chm").string()), Launch::NotStarted);
}

// The desktop file names a program that is not there: GIO drops the entry or
// fails the launch, and either way the caller falls back to its own window.
TEST_F(ChmViewerTest, AnApplicationThatCannotStart) {
    InstallViewer((root_ / "no-such-viewer").string());
    EXPECT_EQ(LaunchInChild((root_ / "help.chm").string()), Launch::NotStarted);
}

}  // namespace
}  // namespace ovlanta
