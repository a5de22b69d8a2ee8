#pragma once
// The spread's commands, each the whole effect of one event of the main window.
// All run on the UI thread; only the shuffle worker runs elsewhere.
#include <chrono>

#include "engine/card_view.h"
#include "engine/spread_state.h"

namespace ovlanta {

class Spread {
  public:
    static constexpr std::chrono::milliseconds kStopPause{100};

    explicit Spread(CardView& view, std::chrono::milliseconds stopPause = kStopPause);
    // Stops and joins a running worker.
    ~Spread();
    Spread(const Spread&) = delete;
    Spread& operator=(const Spread&) = delete;

    void Create();                    // FormCreate
    void Activate();                  // FormActivate (the window calls it once)
    void SelectSpreadType(int code);  // N5Click .. N9Click
    void Reset();                     // N2Click
    void ShowDeck();                  // N16Click; refused while shuffling
    void Start();                     // BtnStartClick
    void Stop();                      // BtnStopClick: the draw
    // Lays the given card as a draw would lay it (a card laid by hand): on
    // `place`, or on the lowest free place when place is 0, counting a draw
    // and putting the same entry on the reading. Refused (false) while
    // shuffling, for a card already on the table, a taken or unknown place,
    // or a full spread. After the whole deck was shown the table is reset first.
    bool LayCard(int card, int place = 0);
    void Shutdown();  // the window closes: stop and join the worker

    bool Shuffling() const;
    bool AllCardsDrawn() const;
    SpreadState& State() { return state_; }
    const SpreadState& State() const { return state_; }

  private:
    void ResetSpread();
    // Sets the buttons for the state after a draw or a refused draw.
    void ButtonsAfterDraw();
    // The draw from the moment its card, position and place are known: the
    // one path for drawn cards and cards laid by hand.
    void Lay(int position, int card, int place, bool byHand);

    CardView& view_;
    std::chrono::milliseconds stopPause_;
    SpreadState state_;
};

}  // namespace ovlanta
