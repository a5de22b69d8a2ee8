#pragma once
// The main window as the rooms beside it see it, and what they offer it
// back, so that neither includes the other: start-up hands the journal the
// table, and the table the journal as its keeper.
#include <QPoint>
#include <QString>
#include <array>
#include <cstddef>
#include <vector>

class QWidget;

namespace ovlanta {

class DesktopServices;
class Spread;

// Where place 1..22 lies on the table, in the table's own coordinates: three
// rows of six, and a fourth row of four between the two card-sized buttons.
// The main window lays its places here and the spread's picture draws them.
inline QPoint PlaceTopLeft(int place) {
    constexpr std::array<int, 6> kLefts{16, 96, 176, 256, 336, 416};
    constexpr std::array<int, 4> kTops{16, 160, 304, 448};
    if (place <= 18)
        return {kLefts.at(static_cast<std::size_t>((place - 1) % 6)),
                kTops.at(static_cast<std::size_t>((place - 1) / 6))};
    return {kLefts.at(static_cast<std::size_t>(place - 18)), kTops[3]};
}

// The table a reading lies on: what lies there, a spread laid by hand, and
// the window the reading's dialogs belong to.
class ReadingTable {
  public:
    virtual ~ReadingTable() = default;
    virtual QWidget* TableWindow() = 0;
    // Boxes go where every other box of the run goes.
    virtual DesktopServices& Desktop() = 0;
    virtual Spread& SpreadCommands() = 0;
    // The caption of spread type code (5..9) as a reader sees it.
    virtual QString SpreadCaption(int code) const = 0;
    // A spread laid by hand, run as one command.
    virtual void RecordSpread(int spreadType, const std::vector<int>& cards) = 0;
    // True once the program ends without questions (a signal, log-out).
    virtual bool Ending() const = 0;
    // A short news line, also told to a screen reader.
    virtual void ShowStatus(const QString& text) = 0;
    // The card's own window, with its picture and meanings, for card 1..22.
    virtual void ShowCardWindow(int card) = 0;
};

// The reader's own words on a card as the card window shows them.
struct OwnCardNote {
    QString text;
    qint64 revision = 0;  // what a write of it names; 0 while there is none
    bool writable = true;
    QString problem;  // why it could not be read or kept, in words; empty when all is well
};

// What keeps the reading beyond the table (the journal).
class ReadingKeeper {
  public:
    // The reader's notes on card 1..22, and their writing, made from the
    // revision the window showed. A refused write returns the note as it now
    // stands, with the problem in words (a newer text's: the typed one is
    // in the clipboard).
    virtual OwnCardNote CardNote(int card) = 0;
    virtual OwnCardNote KeepCardNote(int card, qint64 revision, const QString& text) = 0;
    virtual ~ReadingKeeper() = default;
    // After every command of the table: greys what makes no sense now.
    virtual void CommandDone() = 0;
    // Before the program ends on the user's word: false keeps it running.
    virtual bool MayQuit() = 0;
    // As the program ends: what waits to be written is written.
    virtual void KeepEdits() = 0;
};

}  // namespace ovlanta
