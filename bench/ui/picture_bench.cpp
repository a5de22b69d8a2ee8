// What the card pictures cost on the real main window (offscreen unless a
// platform is set), in wall and CPU time and resident memory: start-up and
// «Заново» with a small back padded to the file limit, «Посмотреть колоду»
// three times on 22 distinct faces of the costliest kinds, and a whole spread
// against the bare window. Run it with QT_SCALE_FACTOR=2 for ratio 2, on an
// idle machine for figures worth comparing.
//   usage: ovlanta_picture_bench
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "deckformat/card_files.h"
#include "deckformat/deck_limits.h"
#include "media/file_bytes.h"
#include "process_figures.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/test_deck.h"
#include "tools/jpeg_scan_bomb.h"

using namespace ovlanta;
using bench::CpuMs;
using bench::StatusMb;

namespace {

void Timed(const char* what, const std::function<void()>& command) {
    QElapsedTimer wall;
    const double cpu = CpuMs();
    wall.start();
    command();
    std::printf("%-58s %7.1f ms wall %7.1f ms CPU, %6.1f MB resident\n", what,
                static_cast<double>(wall.nsecsElapsed()) / 1e6, CpuMs() - cpu, StatusMb("VmRSS:"));
}

void Put(const std::string& name, std::vector<std::uint8_t> bytes) {
    if (!WriteFile(name, bytes)) std::fprintf(stderr, "cannot write %s\n", name.c_str());
}

// The same picture under every small face name, each file made distinct by
// bytes after its end, so no cache can take one for another.
void DistinctFaces(const std::vector<std::uint8_t>& picture) {
    for (int card = 1; card <= kCardCount; ++card) {
        std::vector<std::uint8_t> bytes = picture;
        bytes.push_back(static_cast<std::uint8_t>(card));
        Put("card/0" + std::to_string(card) + ".jpg", bytes);
    }
}

void DeckShownThrice(const char* what) {
    test::Program p;
    for (int n = 1; n <= 3; ++n)
        Timed((std::string(what) + ", deck shown " + std::to_string(n)).c_str(),
              [&] { p.ShowDeck(); });
    std::printf("  boxes: %d\n", static_cast<int>(p.TakeBoxes().size()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::printf(
        "device pixel ratio from QT_SCALE_FACTOR=%s\n",
        qgetenv("QT_SCALE_FACTOR").isEmpty() ? "1" : qgetenv("QT_SCALE_FACTOR").constData());
    {
        test::TempDeck deck;
        std::unique_ptr<test::Program> p;
        Timed("bare window, start-up", [&] { p = std::make_unique<test::Program>(); });
        const double bare = StatusMb("VmRSS:");
        Timed("bare window, reset", [&] { p->Reset(); });
        Timed("whole spread (22 draws)", [&] {
            for (int draw = 0; draw < kCardCount; ++draw) {
                p->Start();
                p->Stop();
            }
        });
        std::printf("  whole spread holds %.1f MB more than the bare window\n",
                    StatusMb("VmRSS:") - bare);
    }
    {
        test::TempDeck deck;
        {
            std::vector<std::uint8_t> back;
            std::string reason;
            ReadRegularFile("card/0000.jpg", kMaxDeckFileBytes, back, reason);
            back.resize(kMaxDeckFileBytes, 0);
            Put("card/0000.jpg", back);
        }  // the bench's own copy goes before the window starts
        std::unique_ptr<test::Program> p;
        Timed("small back padded to 64 MiB, start-up",
              [&] { p = std::make_unique<test::Program>(); });
        for (int n = 1; n <= 3; ++n)
            Timed(("small back padded to 64 MiB, reset " + std::to_string(n)).c_str(),
                  [&] { p->Reset(); });
        std::printf("  peak %.1f MB resident\n", StatusMb("VmHWM:"));
    }
    {
        test::TempDeck deck;
        DistinctFaces(JpegScanBomb(1024, 1024, 63));
        DeckShownThrice("22 faces 1024x1024 of 64 scans");
    }
    {
        test::TempDeck deck;
        DistinctFaces(JpegScanBomb(600, 1088, 15));
        DeckShownThrice("22 faces 600x1088 of 16 scans");
    }
    return 0;
}
