// Writes the window tests' deck into a folder, for runs of the real program.
#include <cstdio>
#include <exception>

#include "tests/harness/temp_deck.h"

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [--without-clip]\n", argv[0]);
        return 2;
    }
    try {
        using ovlanta::test::Candle;
        ovlanta::test::WriteDeck(argv[1], argc == 2 ? Candle::Playable : Candle::Missing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
