#pragma once
// The state of the current spread. Arrays are indexed 1..22 like the cards,
// positions and places they describe; element 0 is unused.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "deckformat/card_files.h"
#include "engine/random_source.h"

namespace ovlanta {

using CardBytes = std::array<std::uint8_t, kCardCount + 1>;

// A card on the table, in the order the cards came.
struct LaidCard {
    std::uint8_t Card = 0;
    std::uint8_t Place = 0;
    std::uint8_t SpreadType = 0;  // the type its entry was composed for
    bool ByHand = false;
    bool operator==(const LaidCard&) const = default;
};

struct SpreadState {
    CardBytes Arrangement{};  // card per position, rewritten by every shuffle pass
    CardBytes CardDrawn{};    // by card number
    CardBytes SlotTaken{};    // by place number
    CardBytes FixedCards{};   // card drawn from each position, pinned in later passes

    // Written by the UI thread, read by the worker.
    std::atomic<std::uint8_t> StopRequested{0};
    // Set (release) by the worker after its last pass; read (acquire) by the UI thread.
    std::atomic<std::uint8_t> WorkerIdle{0};
    // True once a pass has completed since the last reset: a draw needs it.
    bool ArrangementReady = false;
    std::thread Worker;

    RandomSource Random;
    std::int32_t ReseedCounter = 0;

    std::uint8_t DrawCount = 0;
    std::uint8_t DeckShown = 0;
    std::uint8_t SpreadType = 0;  // 0 until the window's first activation
    std::string TextPrefix;
    std::string ReadingText;     // UTF-8
    std::string ReadingHistory;  // UTF-8, newest entry first
    std::array<std::string, kCardCount + 1> FaceFileNames;

    // The table's cards in order, so a reading can be kept with its cards.
    std::vector<LaidCard> Laid;
    // Grows with every reset: tells a spread from the one before it.
    std::uint32_t SpreadSerial = 0;
};

inline std::uint32_t NextRandom(SpreadState& s, std::uint32_t n) {
    return NextRandom(s.Random, s.ReseedCounter, n);
}

}  // namespace ovlanta
