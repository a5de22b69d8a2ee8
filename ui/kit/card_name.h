#pragma once
// A card's name as the windows write it.
#include <QString>
#include <string_view>

#include "deckformat/card_files.h"

namespace ovlanta {

// The name of card 1..22; empty for any other number.
inline QString CardNameText(int card) {
    const std::string_view name = CardName(card);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace ovlanta
