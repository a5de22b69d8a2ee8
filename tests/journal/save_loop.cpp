// Saves entries into a journal one after another and prints each id once its
// Save has returned, for the tests that kill it or run two at once.
// Usage: journal_save_loop <journal> <count, 0 for ever>
// Exits 0 after count saves, 1 on the first failure (reported on stderr).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "journal/journal.h"

int main(int argc, char** argv) {
    using namespace ovlanta::journal;
    if (argc != 3) {
        std::fprintf(stderr, "usage: journal_save_loop <journal> <count>\n");
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    Options options;
    options.busyTimeoutMs = 20000;
    Result<Store> store = Store::Open(argv[1], true, options);
    if (!store) {
        std::fprintf(stderr, "open: %s\n", store.failure().detail.c_str());
        return 1;
    }
    for (long i = 0; count == 0 || i < count; ++i) {
        Entry e;
        e.spreadType = 9;
        e.spreadCaption = "Общий";
        for (int c = 0; c < 22; ++c) e.cards.push_back({c + 1, static_cast<int>((c + i) % 22) + 1});
        e.reading = std::string(2000 + i % 1000, 'r');
        e.question = "запись " + std::to_string(i);
        if (Status saved = store->Save(e); !saved) {
            std::fprintf(stderr, "save %ld: %s\n", i, saved.failure().detail.c_str());
            return 1;
        }
        // After the save returned: a line the test may rely on.
        std::printf("%lld\n", static_cast<long long>(e.id));
        std::fflush(stdout);
    }
    return 0;
}
