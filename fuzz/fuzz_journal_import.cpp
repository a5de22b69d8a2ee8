// Journal backups on arbitrary bytes: the strict streaming reader either
// refuses them or yields entries the journal may keep, which write back and
// read again unchanged. The same bytes imported from a file (read in blocks,
// inside one transaction) meet the same verdict: a refused file adds nothing
// and is refused for the same reason; a taken one imports into a real
// journal, and a second import of it adds nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "journal/journal.h"

namespace {

using namespace ovlanta::journal;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_journal_import: %s\n", what);
    std::abort();
}

void CheckEntries(const std::vector<Entry>& entries) {
    std::set<std::string> uids;
    for (const Entry& e : entries) {
        if (e.id != 0) Fail("a parsed entry has an id");
        if (e.uid.size() != 32 || !uids.insert(e.uid).second) Fail("bad or repeated uid");
        if (e.cards.size() > 22) Fail("more than 22 cards");
        std::set<int> places, cards;
        for (const Card& c : e.cards) {
            if (c.place < 1 || c.place > 22 || c.card < 1 || c.card > 22)
                Fail("card or place out of range");
            if (!places.insert(c.place).second || !cards.insert(c.card).second)
                Fail("a place or a card twice");
        }
        if (e.question.find_first_of("\r\n") != std::string::npos) Fail("question of two lines");
    }
}

// One journal for the whole run, in a folder of its own, removed at exit.
struct FuzzJournal {
    FuzzJournal() {
        dir = (std::filesystem::temp_directory_path() /
               ("fuzz-journal-" + std::to_string(::getpid())))
                  .string();
        std::filesystem::create_directories(dir);
        Result<Store> opened = Store::Open(dir + "/journal.sqlite", true);
        if (!opened) Fail("cannot make the journal");
        store.emplace(std::move(*opened));
    }
    ~FuzzJournal() {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    std::optional<Store> store;
};

Store& Journal() {
    static FuzzJournal journal;
    return *journal.store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Result<std::vector<Entry>> parsed = ParseBackup(text);
    if (!parsed) {
        // A backup of a later version is refused as such, not as damaged.
        const Fault kind = parsed.failure().kind;
        if (kind != Fault::BadBackup && kind != Fault::NewerBackup)
            Fail("refused with another fault");
        if (parsed.failure().detail.empty()) Fail("refused without a reason");
    } else {
        CheckEntries(*parsed);
        Result<std::vector<Entry>> again = ParseBackup(WriteBackup(*parsed));
        if (!again || *again != *parsed) Fail("written back, the entries read differently");
    }

    Store& store = Journal();
    const std::string file = std::filesystem::path(store.Path()).parent_path() / "backup.json";
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    const Result<std::int64_t> count = store.Count({});
    if (!count) Fail("cannot count the journal");
    Result<std::int64_t> added = store.ImportBackup(file);
    if (!parsed) {
        if (added) Fail("a backup the reader refused was imported");
        if (added.failure().kind != parsed.failure().kind ||
            added.failure().detail != parsed.failure().detail)
            Fail("the file was refused otherwise than the bytes");
        if (store.Count({}).value() != *count) Fail("a refused backup changed the journal");
        return 0;
    }
    if (!added) Fail("a backup the reader took was not imported");
    if (*added < 0 || static_cast<std::size_t>(*added) > parsed->size()) Fail("added too many");
    if (store.Count({}).value() != *count + *added) Fail("the count does not add up");
    Result<std::int64_t> twice = store.ImportBackup(file);
    if (!twice || *twice != 0) Fail("a second import added entries");
    return 0;
}
