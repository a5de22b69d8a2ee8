// Imports backups into a journal with the address space capped a little
// above what this fresh process has mapped, and prints what each import did,
// for the test of running out of memory. A process of its own, as a test
// process's heap keeps what earlier tests freed, room the cap would not
// count against the import.
// Usage: journal_import_under_limit <journal> <backup>...
// Prints "added N" or "fault KIND 'detail'" per backup, then "count D", the
// journal's change in entries. An exception let out of an import ends it.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "journal/journal.h"

namespace {

using namespace ovlanta::journal;

// The address space mapped now, as the kernel counts it against the cap.
std::size_t MappedBytes() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::int64_t CountOf(const Store& store) {
    const Result<std::int64_t> count = store.Count({});
    return count ? *count : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: journal_import_under_limit <journal> <backup>...\n");
        return 2;
    }
    Result<Store> store = Store::Open(argv[1], false);
    if (!store) {
        std::fprintf(stderr, "open: %s\n", store.failure().detail.c_str());
        return 1;
    }
    const std::int64_t before = CountOf(*store);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // Room for an ordinary import, not for the copies of one huge value.
    limit.rlim_cur = MappedBytes() + (16 << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "setrlimit: %s\n", std::strerror(errno));
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const Result<std::int64_t> added = store->ImportBackup(argv[i]);
        if (added)
            std::printf("added %lld\n", static_cast<long long>(*added));
        else
            std::printf("fault %d '%s'\n", static_cast<int>(added.failure().kind),
                        added.failure().detail.c_str());
    }
    std::printf("count %lld\n", static_cast<long long>(CountOf(*store) - before));
    return 0;
}
