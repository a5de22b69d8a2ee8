// ovlanta-check-deck: tells whether a data folder holds everything the
// program reads, before a user finds out through an error box.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/check_deck/deck_check.h"

namespace {

// Exit codes as the usage text documents them: 0 complete, 1 incomplete, 2 usage error or a folder
// that cannot be entered.
constexpr int kExitComplete = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::ostream& out) {
    out << "Usage: ovlanta-check-deck [DIR]\n"
           "Checks the Ovlanta data folder DIR (default: the current directory): card\n"
           "pictures and their sizes, interpretation texts, the candle clip and the help\n"
           "documents. A picture's \"@2x\" twin (card/1@2x.jpg, twice the size) may be\n"
           "missing; one that is present must load and have the right size.\n"
           "Exit status: 0 the deck is complete, 1 something is missing or broken,\n"
           "2 usage error or DIR cannot be entered.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = ".";
    // More than one argument is a usage error.
    if (argc > 2) {
        PrintUsage(std::cerr);
        return kExitUsage;
    }
    if (argc == 2) {
        const std::string_view arg = argv[1];
        // Help that was asked for goes to stdout and exits 0.
        if (arg == "-h" || arg == "--help") {
            PrintUsage(std::cout);
            return kExitComplete;
        }
        // An empty argument, or anything starting with '-' that is longer than one character, is
        // treated as an unknown option. A lone "-" passes through as a folder name.
        if (arg.empty() || (arg.size() > 1 && arg.front() == '-')) {
            PrintUsage(std::cerr);
            return kExitUsage;
        }
        dir = arg;
    }
    // The program resolves every name against its working directory, so the
    // checker looks from the same place.
    if (::chdir(dir.c_str()) != 0) {
        // A folder that cannot be entered exits with the usage code, not the incomplete-deck code.
        std::cerr << "ovlanta-check-deck: cannot enter " << dir << ": " << std::strerror(errno)
                  << '\n';
        return kExitUsage;
    }

    const ovlanta::DeckReport report = ovlanta::CheckDeck();
    for (const auto& problem : report.problems) {
        // Fatal problems print without a prefix, while warnings start with "warning: ".
        std::cout << (problem.fatal ? "" : "warning: ") << problem.file << ": " << problem.reason
                  << '\n';
    }
    const int fatal = report.FatalCount();
    const int warnings = report.WarningCount();
    // For example: "deck incomplete: 120 files checked in ., 2 missing or broken, 1 warning".
    std::cout << (fatal == 0 ? "deck complete: " : "deck incomplete: ") << report.filesChecked
              << " files checked in " << dir;
    if (fatal > 0) std::cout << ", " << fatal << " missing or broken";
    if (warnings > 0) std::cout << ", " << warnings << (warnings == 1 ? " warning" : " warnings");
    std::cout << '\n';
    // Warnings alone still exit 0.
    return fatal == 0 ? kExitComplete : kExitIncomplete;
}
