#pragma once
// The shared small deck as the window tests see it: which picture a control
// shows, and the reading as the memo shows it.
#include <QColor>
#include <QImage>
#include <QString>
#include <string>
#include <utility>

#include "tests/harness/temp_deck.h"

class QLabel;
class QWidget;

namespace ovlanta::test {

// What a picture control shows.
enum : int {
    kUnknownPicture = 0,
    // 1..22: the face of that card
    kDeckSmallBack = 100,
    kDeckLargeBack = 101,
    kBuiltinBack = 102,
};

QColor CardColor(int card);
QColor DeckSmallBackColor();
QColor DeckLargeBackColor();

// The memo's text for a reading whose CR LF line breaks the window shows.
QString Shown(const std::string& reading);
// The separator line between entries.
std::string Rule();

// The deck's folder, absolute.
QString DeckPath(const TempDeck& deck);

// Which picture an image shows (sampled near its top-left corner).
int Classify(const QImage& image);
int Classify(const QLabel* picture);
// How many of the 22 places of a window show a card face.
int CardsOnTable(const QWidget& window);
// The place and the card of the latest draw: the place among the 22 that
// shows the card the large picture shows (place 0 when none does).
std::pair<int, int> LatestDraw(const QWidget& window);

}  // namespace ovlanta::test
