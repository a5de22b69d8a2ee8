// Running out of memory in the middle of an import is a failure the program
// reports and lives through: nothing of the backup is kept, and the journal
// goes on working.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "journal/backup_format.h"
#include "journal/entry_rules.h"
#include "journal_fixture.h"

// The sanitizers reserve terabytes of address space at start and serve
// allocations from it, so a cap on the address space never reaches them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OVLANTA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define OVLANTA_SANITIZED 1
#endif
#endif
#ifndef OVLANTA_SANITIZED
#define OVLANTA_SANITIZED 0
#endif

namespace ovlanta::journal::test {
namespace {

using OutOfMemoryTest = JournalTest;

// Runs journal_import_under_limit on the journal and backups; its output, or
// why there is none.
std::string ImportUnderLimit(const std::string& journal, const std::string& big,
                             const std::string& small) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(OVLANTA_IMPORT_UNDER_LIMIT, OVLANTA_IMPORT_UNDER_LIMIT, journal.c_str(), big.c_str(),
              small.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return out + "the import ended the program: " + strsignal(WTERMSIG(status)) + "\n";
    if (WEXITSTATUS(status) != 0) out += "exit " + std::to_string(WEXITSTATUS(status)) + "\n";
    return out;
}

TEST_F(OutOfMemoryTest, ImportThatRunsOutOfMemoryIsAFaultAndKeepsNothing) {
    if (OVLANTA_SANITIZED)
        GTEST_SKIP() << "a sanitizer's allocator does not answer to a cap on the address space";
    const std::string journal = Path();
    {
        Store store = OpenOrDie(journal);
        for (int i = 0; i < 3; ++i) {
            Entry e = MakeEntry(9, 22, i + 1);
            ASSERT_TRUE(store.Save(e));
        }
    }
    // The largest value the format takes, a reading of control characters
    // written as six bytes each: the reader holds it whole, as written and
    // as read, tens of megabytes that the cap does not allow.
    Entry huge = MakeEntry(9, 22, 5);
    huge.uid = std::string(32, 'f');
    huge.reading = std::string(kMaxReadingBytes, '\x01');
    WriteBytes(Path("big.json"), WriteBackup({huge}));
    Entry plain = MakeEntry(5, 3, 7);
    plain.uid = std::string(32, 'e');
    WriteBytes(Path("small.json"), WriteBackup({plain}));

    // The failure is the one memory gives, and a small import right after,
    // under the same cap, goes through: only it is kept.
    EXPECT_EQ(ImportUnderLimit(journal, Path("big.json"), Path("small.json")),
              "fault " + std::to_string(static_cast<int>(Fault::Io)) +
                  " 'out of memory'\nadded 1\ncount 1\n");
    Store store = OpenOrDie(journal);
    EXPECT_EQ(store.Count({}).value(), 4);
    const Result<std::vector<Summary>> list = store.Query({});
    ASSERT_TRUE(list);
    for (const Summary& s : *list) EXPECT_NE(store.Load(s.id).value().uid, huge.uid);
}

TEST_F(OutOfMemoryTest, PhotosOfHundredsOfMegabytesImportUnderTheSameCap) {
    if (OVLANTA_SANITIZED)
        GTEST_SKIP() << "a sanitizer's allocator does not answer to a cap on the address space";
    const std::string journal = Path();
    OpenOrDie(journal);
    // Photos of the largest size, each beyond the cap whole, as written or as
    // read: they pass only a piece at a time.
    Entry e = MakeEntry(9, 3);
    e.uid = std::string(32, 'a');
    std::string photo(static_cast<std::size_t>(kMaxPhotoBytes), '\x5A');
    photo.replace(0, 3, "\xFF\xD8\xFF");
    std::string text = BackupHead();
    AppendBackupEntryOpen(text, e);
    for (int i = 0; i < 4; ++i)
        AppendBackupPhoto(text, i == 0, {photo, 100, 80, "\x89PNG\r\n\x1A\n"});
    AppendBackupEntryClose(text, true);
    text += BackupTail();
    WriteBytes(Path("photos.json"), text);
    text.clear();
    text.shrink_to_fit();
    Entry plain = MakeEntry(5, 3, 7);
    plain.uid = std::string(32, 'e');
    WriteBytes(Path("small.json"), WriteBackup({plain}));

    EXPECT_EQ(ImportUnderLimit(journal, Path("photos.json"), Path("small.json")),
              "added 1\nadded 1\ncount 2\n");
    Store store = OpenOrDie(journal);
    const Result<std::vector<Summary>> list = store.Query({});
    ASSERT_TRUE(list);
    std::size_t photos = 0;
    for (const Summary& s : *list) {
        const Result<std::vector<Photo>> kept = store.Photos(s.id);
        ASSERT_TRUE(kept) << kept.failure().detail;
        for (const Photo& p : *kept) {
            ++photos;
            const Result<std::string> bytes = store.PhotoBytes(p.id);
            ASSERT_TRUE(bytes) << bytes.failure().detail;
            EXPECT_TRUE(*bytes == photo);
        }
    }
    EXPECT_EQ(photos, 4u);
}

}  // namespace
}  // namespace ovlanta::journal::test
