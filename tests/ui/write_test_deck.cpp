// Writes the window tests' deck into a folder, for runs of the real program.
#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "tests/ui/test_deck.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [--without-clip]\n", argv[0]);
        return 2;
    }
    try {
        ovlanta::test::WriteDeck(QString::fromLocal8Bit(argv[1]), argc == 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
