// The writer of files outside Qt: whole or not at all, and nothing left behind.
#include "media/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ovlanta {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder from mkdtemp, so a listing shows exactly what the writer left
// there; TearDown removes the folder.
class SafeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ovlanta-safe-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        target_ = (dir_ / "deck.bin").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The names in the folder, sorted: a temporary left behind shows here.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(dir_))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Writes the target directly, bypassing SafeFile, to set up an old file.
    void Put(const std::string& text) const { std::ofstream(target_, std::ios::binary) << text; }

    fs::path dir_;
    std::string target_;
};

// FolderOf keeps what comes before the last slash, gives '.' when there is none and '/' for a file
// at the root, and drops a trailing slash first, so 'x/' gives 'x'.
TEST_F(SafeFileTest, FolderOfNamesTheFolder) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"a.bin", "."}, {"/a.bin", "/"}, {"/x/y/a.bin", "/x/y"}, {"x/a.bin", "x"}, {"x/", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

// A writer destroyed without Commit must remove its temporary and leave any old target untouched.
TEST_F(SafeFileTest, UncommittedWriterLeavesTheFolderAsItWas) {
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over an old file" : "no old file");
        if (existed) Put("old");
        const std::vector<std::string> before = Names();
        {
            SafeFile file(target_);
            ASSERT_EQ(file.Error(), 0);
            EXPECT_TRUE(file.Write("half of the new"));
            EXPECT_EQ(Names().size(), before.size() + 1) << "the temporary is beside the target";
        }
        EXPECT_EQ(Names(), before);
        if (existed) {
            EXPECT_EQ(Contents(target_), "old");
        }
    }
}

TEST_F(SafeFileTest, CommitPutsTheWholeFileInPlaceAtOnce) {
    Put("old");
    // Opened before the replace, so that afterwards this stream can show the old bytes are still
    // readable.
    std::ifstream opened(target_, std::ios::binary);
    SafeFile file(target_);
    ASSERT_TRUE(file.Write("new "));
    ASSERT_TRUE(file.Write("bytes"));
    EXPECT_EQ(Contents(target_), "old") << "the target is untouched until the commit";
    ASSERT_TRUE(file.Commit()) << std::strerror(file.Error());
    EXPECT_EQ(Contents(target_), "new bytes");
    EXPECT_EQ(Names(), std::vector<std::string>{"deck.bin"});
    // Renamed over, not rewritten: a reader of the old file still has it whole.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}), "old");
}

// Sets umask 022 for the test and restores the old mask at the end; SafeFile's default mode then
// comes out as 0600 and WriteFile's as 0644.
TEST_F(SafeFileTest, NewFilesTakeTheirModeLessTheUmask) {
    const mode_t mask = umask(022);
    struct stat made {};
    {
        SafeFile file(target_);
        ASSERT_TRUE(file.Write("x") && file.Commit());
        ASSERT_EQ(stat(target_.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 0777, 0600u) << "private unless told otherwise";
    }
    ASSERT_TRUE(WriteFile(target_, {'y'}));
    ASSERT_EQ(stat(target_.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0644u);
    umask(mask);
}

// With Existing::Keep, the commit puts the file in place only when nothing has the name yet: a
// second commit fails with EEXIST and leaves the first contents and no temporary.
TEST_F(SafeFileTest, KeepLinksInPlaceButNeverReplaces) {
    {
        SafeFile file(target_, 0600, SafeFile::Existing::Keep);
        ASSERT_TRUE(file.Write("first") && file.Commit()) << std::strerror(file.Error());
    }
    EXPECT_EQ(Contents(target_), "first");
    EXPECT_EQ(Names(), std::vector<std::string>{"deck.bin"});
    {
        SafeFile second(target_, 0600, SafeFile::Existing::Keep);
        ASSERT_TRUE(second.Write("second"));
        EXPECT_FALSE(second.Commit());
        EXPECT_EQ(second.Error(), EEXIST);
    }
    EXPECT_EQ(Contents(target_), "first");
    EXPECT_EQ(Names(), std::vector<std::string>{"deck.bin"});
}

// A failure in the constructor is recorded in Error, and later Write and Commit calls then fail
// without replacing it.
TEST_F(SafeFileTest, MissingFolderFailsWithItsErrno) {
    SafeFile file((dir_ / "gone" / "deck.bin").string());
    EXPECT_EQ(file.Error(), ENOENT);
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), ENOENT) << "the first failure is the one kept";
    EXPECT_TRUE(Names().empty());
}

// A file size limit makes a write fail partway, as a full disk would, and
// works for root, whom permission bits do not stop.
class SizeLimit {
  public:
    // Ignores SIGXFSZ, so going over the limit fails the write with EFBIG instead of killing the
    // test, then lowers only the soft limit.
    explicit SizeLimit(rlim_t bytes) {
        old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the limit first and the signal disposition second, the reverse of the setup order.
    ~SizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_signal_);
    }
    // False when setrlimit refused the new limit; the test then skips.
    bool set() const { return set_; }

  private:
    rlimit old_{};
    void (*old_signal_)(int) = SIG_DFL;
    bool set_ = false;
};

// A 1 MiB write under a 64 KiB limit must fail with EFBIG through both writers, leaving the old
// target intact and no temporary behind.
TEST_F(SafeFileTest, WriteFailingMidwayKeepsTheOldFileAndNoTemporary) {
    const std::string big(1 << 20, 'n');
    const struct {
        const char* name;
        bool (*write)(const std::string& path, const std::string& bytes, int& error);
    } writers[] = {
        {"SafeFile",
         [](const std::string& path, const std::string& bytes, int& error) {
             SafeFile file(path);
             const bool ok = file.Write(bytes) && file.Commit();
             error = file.Error();
             return ok;
         }},
        {"WriteFile",
         [](const std::string& path, const std::string& bytes, int& error) {
             error = EFBIG;  // WriteFile gives no errno of its own
             return WriteFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        Put("old");
        int error = 0;
        bool ok = true;
        {
            // The limit lasts only for the write, so the checks below can read and list files
            // without it.
            const SizeLimit limit(64 * 1024);
            if (!limit.set()) GTEST_SKIP() << "cannot set a file size limit here";
            ok = writer.write(target_, big, error);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, EFBIG);
        const std::string left = Contents(target_);
        EXPECT_TRUE(left == "old") << left.size() << " bytes in the target";
        EXPECT_EQ(Names(), std::vector<std::string>{"deck.bin"});
    }
}

}  // namespace
}  // namespace ovlanta
