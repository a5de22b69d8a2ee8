#pragma once
// The 22 cards of the sample deck: numeral, name, colours and emblem.
#include <QColor>
#include <QString>

#include "deckformat/card_files.h"

class QPainter;

namespace ovlanta::deck {

struct CardPalette {
    QColor deep;    // background of the card
    QColor mid;     // background gradient, ribbon
    QColor light;   // centre of the medallion
    QColor ink;     // main colour of the emblem
    QColor accent;  // second colour of the emblem
};

// Draws an emblem centred on (0,0) within a circle of radius 100.
using EmblemFn = void (*)(QPainter&, const CardPalette&);

struct CardInfo {
    int number;           // 1 ... 22, the card's file number
    const char* numeral;  // Roman numeral as printed ("0" for the Fool)
    const char* name;     // UTF-8
    CardPalette palette;
    EmblemFn emblem;
    // How the name breaks on the small picture, and on the large one when it
    // is too long for one line ('|' ends a line); null to break at the space,
    // if any.
    const char* smallName = nullptr;
};

// Card n (1 ... kCardCount).
const CardInfo& Card(int n);

// Frame colours shared by every card so the deck looks like one set.
QColor Gold();
QColor GoldDark();
QColor GoldLight();

}  // namespace ovlanta::deck
