/*
 * Helpers shared by the journal tests. Each test gets a fresh folder, and the helpers make sample
 * entries and read or write a file's raw bytes. RawExec and RawQueryText reach the file through
 * SQLite directly rather than through the store. Stores are opened with a hard stop on failure,
 * and a size-capped tmpfs is mounted where the process runs as root.
 */
#include "journal_fixture.h"

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ovlanta::journal::test {

Entry MakeEntry(int spreadType, int count, int first) {
    Entry e;
    e.utcOffsetMinutes = 180;
    e.zone = "Europe/Moscow";
    e.spreadType = spreadType;
    e.spreadCaption = "Расклад " + std::to_string(spreadType);
    for (int i = 0; i < count; ++i) {
        // Cards wrap within 1..22: with first = 20 and count = 4 the cards are 20, 21, 22, 1 at
        // places 1..4.
        const int card = (first - 1 + i) % 22 + 1;
        e.cards.push_back({i + 1, card});
        e.reading += "Карта " + std::to_string(card) + "\r\n";
    }
    return e;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // trunc makes the file exactly these bytes, so an empty string leaves an empty file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

void RawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string RawQueryText(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text = "<error>";
    // Read-only open, so a missing path is not created; any failure to open, prepare or step
    // leaves "<error>". Only the first column of the first row is returned.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            text = t != nullptr ? t : "";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return text;
}

void JournalTest::SetUp() {
    std::string templ = (std::filesystem::temp_directory_path() / "journal-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
}

void JournalTest::TearDown() {
    std::error_code ec;
    // Tests chmod the test folder read-only, so owner rights come back first or remove_all could
    // not delete inside it.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
}

Store JournalTest::OpenOrDie(const std::string& path, bool create, const Options& options) {
    Result<Store> store = Store::Open(path, create, options);
    if (!store) {
        ADD_FAILURE() << "open " << path << ": " << store.failure().detail;
        // A Store must be returned, so there is nothing to return on failure; the failure is
        // recorded before the process stops.
        std::abort();
    }
    return std::move(*store);
}

Tmpfs::Tmpfs(const std::string& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // Mounting is tried only as root; for anyone else mounted_ stays false without calling mount.
    mounted_ = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

Tmpfs::~Tmpfs() {
    // A lazy detach, so an unmount still succeeds while a store or SQLite handle keeps a file open
    // inside.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

bool Tmpfs::RemountReadOnly() {
    return mounted_ &&
           mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace ovlanta::journal::test
