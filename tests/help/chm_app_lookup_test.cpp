// Whether the desktop has a CHM application, read from XDG folders the test
// writes: desktop files, mimeapps.list associations and their removal.
#include "ui/chm_app_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ovlanta {
namespace {
namespace fs = std::filesystem;

// One row of the table: the label names the instance and its scratch folder, files are written
// before the lookup runs, and expected is what DesktopHasChmApplication must return for them.
struct LookupCase {
    const char* label;
    // Files relative to a scratch root: "config/…", "home/…" (data home), "system/…".
    std::vector<std::pair<std::string, std::string>> files;
    bool expected;
};

// Test names carry the label; it reads better than the bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.label;
}

// Lists the CHM type after another type, so a desktop file must count when the type appears
// anywhere in its MimeType list, not only first.
const std::string kViewer =
    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n"
    "MimeType=text/plain;application/x-chm;\n";
// Same shape as kViewer but with no CHM type, for cases where only mimeapps.list can tie it to
// CHM.
const std::string kPlainEditor =
    "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\nMimeType=text/plain;\n";

class ChmAppLookupTest : public ::testing::TestWithParam<LookupCase> {
  protected:
    void SetUp() override {
        // The process id and the label give each instance, and each test process running at once,
        // a folder of its own.
        root_ = fs::temp_directory_path() /
                ("ovlanta-xdg-" + std::to_string(::getpid()) + "-" + GetParam().label);
        // Clears whatever an interrupted earlier run left under the same name.
        fs::remove_all(root_);
        for (const auto& [name, text] : GetParam().files) {
            // Parent folders are made per file, so nested paths such as system/applications/kde
            // need no separate folder list in the case.
            fs::create_directories((root_ / name).parent_path());
            std::ofstream(root_ / name) << text;
        }
    }
    void TearDown() override { fs::remove_all(root_); }
    // Maps the scratch layout onto the lookup's inputs: config alone in one list, and home ahead
    // of system in the other, the order the hiding case depends on.
    XdgFolders Folders() const {
        return {{(root_ / "config").string()},
                {(root_ / "home").string(), (root_ / "system").string()}};
    }
    fs::path root_;
};

// Each instance builds its folders in SetUp, asks the lookup once, and removes them again in
// TearDown.
TEST_P(ChmAppLookupTest, Decides) {
    EXPECT_EQ(DesktopHasChmApplication(Folders()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, ChmAppLookupTest,
    ::testing::Values(
        LookupCase{"nothing_installed", {}, false},
        LookupCase{
            "only_other_types", {{"system/applications/editor.desktop", kPlainEditor}}, false},
        LookupCase{
            "viewer_declares_the_type", {{"system/applications/viewer.desktop", kViewer}}, true},
        LookupCase{"registered_type_name",
                   {{"home/applications/v.desktop",
                     "[Desktop Entry]\nType=Application\nName=V\nExec=v\n"
                     "MimeType=application/vnd.ms-htmlhelp\n"}},
                   true},
        LookupCase{"vendor_subfolder", {{"system/applications/kde/viewer.desktop", kViewer}}, true},
        // The user's own copy of an id hides the system's.
        LookupCase{"user_hides_the_system_viewer",
                   {{"system/applications/viewer.desktop", kViewer},
                    {"home/applications/viewer.desktop", kViewer + "Hidden=true\n"}},
                   false},
        LookupCase{"association_removed",
                   {{"system/applications/viewer.desktop", kViewer},
                    {"config/mimeapps.list",
                     "[Removed Associations]\napplication/x-chm=viewer.desktop;\n"}},
                   false},
        // An association counts only when its application exists.
        LookupCase{"default_to_an_editor",
                   {{"system/applications/editor.desktop", kPlainEditor},
                    {"config/mimeapps.list",
                     "[Default Applications]\napplication/vnd.ms-htmlhelp=editor.desktop\n"}},
                   true},
        LookupCase{"default_to_a_missing_application",
                   {{"config/mimeapps.list",
                     "[Default Applications]\napplication/vnd.ms-htmlhelp=gone.desktop\n"}},
                   false},
        LookupCase{"added_in_the_data_folder",
                   {{"system/applications/editor.desktop", kPlainEditor},
                    {"system/applications/mimeapps.list",
                     "[Added Associations]\napplication/x-chm=editor.desktop;\n"}},
                   true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ChmAppLookupEnvironment, FoldersFollowTheXdgVariables) {
    ::setenv("XDG_DATA_HOME", "/d/home", 1);
    ::setenv("XDG_DATA_DIRS", "/d/one:relative:/d/two", 1);
    ::setenv("XDG_CONFIG_HOME", "/c/home", 1);
    ::unsetenv("XDG_CONFIG_DIRS");
    const XdgFolders folders = XdgFoldersFromEnvironment();
    // The data home leads, ahead of the data folders that remain after the relative one is
    // dropped.
    EXPECT_EQ(folders.data, (std::vector<std::string>{"/d/home", "/d/one", "/d/two"}));
    EXPECT_EQ(folders.config, (std::vector<std::string>{"/c/home", "/etc/xdg"}));
}

}  // namespace
}  // namespace ovlanta
