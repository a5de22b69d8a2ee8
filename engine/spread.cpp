#include "engine/spread.h"

#include <algorithm>
#include <thread>

#include "deckformat/text_file.h"
#include "engine/reading.h"
#include "engine/shuffle_worker.h"

namespace ovlanta {

Spread::Spread(CardView& view, std::chrono::milliseconds stopPause)
    : view_(view), stopPause_(stopPause) {}

Spread::~Spread() {
    try {
        Shutdown();
    } catch (...) {
        // join failing here would leave nothing better to do than to go on closing
    }
}

void Spread::Shutdown() {
    StopWorker(state_);
}

bool Spread::Shuffling() const {
    return WorkerRunning(state_);
}

bool Spread::AllCardsDrawn() const {
    return std::all_of(state_.CardDrawn.begin() + 1, state_.CardDrawn.end(),
                       [](std::uint8_t d) { return d != 0; });
}

void Spread::Create() {
    for (int n = 1; n <= kCardCount; ++n) state_.FaceFileNames[n] = SmallFaceName(n);
    state_.TextPrefix = kTextPrefix;
    ResetSpread();
    state_.DeckShown = 0;
}

void Spread::ResetSpread() {
    // The worker writes the arrangement and the generator: it ends before any
    // of it is cleared, so a later Start never meets a second worker.
    StopWorker(state_);

    // All data first: a picture that fails below ends the command with the
    // state already whole, not half cleared.
    SpreadState& s = state_;
    s.ReseedCounter = 0;
    s.Arrangement.fill(0);
    s.CardDrawn.fill(0);
    s.SlotTaken.fill(0);
    s.FixedCards.fill(0);
    s.ArrangementReady = false;
    s.DrawCount = 0;
    s.ReadingText.clear();
    s.ReadingHistory.clear();
    s.DeckShown = 0;
    s.Laid.clear();
    ++s.SpreadSerial;

    const std::string smallBack(kSmallBackFile);
    for (int n = 1; n <= kCardCount; ++n) view_.ShowPlacePicture(n, 0, smallBack);
    view_.ClearReading();
    view_.ShowLargePicture(0, std::string(kLargeBackFile));
    view_.EnableStart(true);
    view_.EnableStop(false);
}

void Spread::Activate() {
    state_.DrawCount = 0;
    view_.EnableStop(false);
    view_.EnableStart(true);
    view_.CheckSpreadType(9, true);
    state_.SpreadType = 9;
    view_.ClearReading();
}

void Spread::SelectSpreadType(int code) {
    if (code < kFirstSpreadType || code > kLastSpreadType) return;
    for (int t = kFirstSpreadType; t <= kLastSpreadType; ++t) view_.CheckSpreadType(t, false);
    view_.CheckSpreadType(code, true);
    state_.SpreadType = static_cast<std::uint8_t>(code);
}

void Spread::Reset() {
    ResetSpread();
}

void Spread::ShowDeck() {
    // Refused while shuffling: the draw that follows would lay its card on a
    // table showing the whole deck, one card twice and another missing.
    if (WorkerRunning(state_)) return;
    // Marked first: if a picture fails half way, the next Start still clears
    // the faces that did appear.
    state_.DeckShown = 1;
    for (int n = 1; n <= kCardCount; ++n) view_.ShowPlacePicture(n, n, state_.FaceFileNames[n]);
}

void Spread::Start() {
    if (WorkerRunning(state_)) return;
    if (!state_.DeckShown && (AllCardsDrawn() || state_.DrawCount >= kCardCount)) return;
    if (state_.DeckShown) ResetSpread();
    StartWorker(state_);
    ++state_.DrawCount;
    view_.EnableStart(false);
    view_.EnableStop(true);
}

void Spread::ButtonsAfterDraw() {
    view_.EnableStop(false);
    view_.EnableStart(true);
    if (state_.DrawCount >= kCardCount || AllCardsDrawn()) view_.EnableStart(false);
}

void Spread::Stop() {
    SpreadState& s = state_;
    if (AllCardsDrawn()) {
        // Nothing left to draw: the spread is full whatever the counter says.
        StopWorker(s);
        view_.EnableStop(false);
        view_.EnableStart(false);
        return;
    }
    StopWorker(s);
    if (!s.ArrangementReady) {
        // No pass since the last reset (a failed picture can leave Stop enabled
        // without a worker): there is no arrangement to draw from.
        ButtonsAfterDraw();
        return;
    }
    if (stopPause_.count() > 0) std::this_thread::sleep_for(stopPause_);

    int a = 0;
    do {
        a = static_cast<int>(NextRandom(s, kCardCount)) + 1;
    } while (s.CardDrawn[s.Arrangement[a]] != 0);
    const int v = s.Arrangement[a];
    int place = 0;
    do {
        place = static_cast<int>(NextRandom(s, kCardCount)) + 1;
    } while (s.SlotTaken[place] != 0);
    Lay(a, v, place, false);
}

bool Spread::LayCard(int card, int place) {
    SpreadState& s = state_;
    if (WorkerRunning(s)) return false;
    if (card < 1 || card > kCardCount || place < 0 || place > kCardCount) return false;
    if (s.DeckShown) ResetSpread();
    if (s.CardDrawn[card] != 0 || s.DrawCount >= kCardCount) return false;
    if (place == 0) {
        place = 1;
        while (place <= kCardCount && s.SlotTaken[place] != 0) ++place;
        if (place > kCardCount) return false;
    } else if (s.SlotTaken[place] != 0) {
        return false;
    }
    // Pinned where the last pass put it, or else at a free position that now
    // holds it, so a later draw never takes another card from that position
    // and the next pass deals the card nowhere else.
    int position = 0;
    for (int p = 1; p <= kCardCount && position == 0; ++p)
        if (s.FixedCards[p] == 0 && s.Arrangement[p] == card) position = p;
    for (int p = 1; p <= kCardCount && position == 0; ++p)
        if (s.FixedCards[p] == 0) position = p;
    s.Arrangement[position] = static_cast<std::uint8_t>(card);
    // Counted like the Start a drawn card takes.
    ++s.DrawCount;
    Lay(position, card, place, true);
    return true;
}

void Spread::Lay(int position, int card, int place, bool byHand) {
    SpreadState& s = state_;
    const int v = card;
    s.CardDrawn[v] = 1;
    s.SlotTaken[place] = 1;
    s.FixedCards[position] = static_cast<std::uint8_t>(v);
    s.Laid.push_back(
        {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(place), s.SpreadType, byHand});

    view_.ShowPlacePicture(place, v, s.FaceFileNames[v]);

    const std::string textFile = TextFileName(s.TextPrefix, v, s.SpreadType);
    const auto lines = ReadDeckText(v, s.SpreadType);
    if (!lines) {
        if (AllCardsDrawn()) {
            view_.EnableStop(false);
            view_.EnableStart(false);
        }
        view_.Message(std::string(kOpenFailedText), std::string(kOpenFailedCaption), textFile);
        return;
    }
    const std::string front = PrependEntry(BuildEntry(s.SpreadType, s.DrawCount, *lines), {});
    s.ReadingText = front + s.ReadingHistory;
    s.ReadingHistory = s.ReadingText;
    view_.PrependReading(front);
    view_.ShowLargePicture(v, LargeFaceName(v));
    ButtonsAfterDraw();
}

}  // namespace ovlanta
