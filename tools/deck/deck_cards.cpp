/*
 * Holds the table of 22 cards. Each card has its number, numeral, Russian name, five-colour
 * palette, emblem painter and, for some, a name with a set line break. Card gives read access by
 * 1-based number, and the three gold colours are shared by the face and back painters.
 * card_face.cpp moves the origin to the medallion centre and scales by radius / 108 before calling
 * an emblem, so each emblem draws as if for a medallion of radius 108 centred at the origin.
 */
#include "tools/deck/deck_cards.h"

#include <array>
#include <stdexcept>

#include "tools/deck/emblems.h"

namespace ovlanta::deck {
namespace {

// Parses a "#rrggbb" string through QColor's name parsing; a malformed string yields an invalid
// colour rather than an error.
QColor H(const char* hex) {
    return QColor(QString::fromLatin1(hex));
}

// Palettes: a dark ground, a middle tone, a pale medallion and two emblem
// colours that stand out on the pale medallion.
const std::array<CardInfo, kCardCount>& Cards() {
    // The table is a function-local static, built once on the first call. The optional last field
    // marks a line break with '|'. card_face uses it on the small picture, and on the large one
    // only when the single-word name would otherwise be narrowed below 0.55.
    static const std::array<CardInfo, kCardCount> cards = {{
        {1,
         "I",
         "Маг",
         {H("#4a0d1a"), H("#9e2a3a"), H("#fff1d6"), H("#8e1b2c"), H("#d18b1f")},
         EmblemMagician},
        {2,
         "II",
         "Верховная Жрица",
         {H("#0d1a45"), H("#2f4f96"), H("#e9efff"), H("#22366f"), H("#7d93c9")},
         EmblemPriestess},
        {3,
         "III",
         "Императрица",
         {H("#173f24"), H("#4f8a4c"), H("#f4f7de"), H("#2f6b34"), H("#c2527a")},
         EmblemEmpress,
         "Импера-|трица"},
        {4,
         "IV",
         "Император",
         {H("#5a1208"), H("#b23a1c"), H("#ffeccc"), H("#8a2010"), H("#c98a16")},
         EmblemEmperor},
        {5,
         "V",
         "Иерофант",
         {H("#3b2a10"), H("#8a6a2c"), H("#fbf3dc"), H("#6b4c12"), H("#a3262a")},
         EmblemHierophant},
        {6,
         "VI",
         "Влюблённые",
         {H("#5c1035"), H("#b34a78"), H("#ffe9f0"), H("#c0244f"), H("#e88a3a")},
         EmblemLovers,
         "Влюб-|лённые"},
        {7,
         "VII",
         "Колесница",
         {H("#12304a"), H("#3b6f92"), H("#e8f3fb"), H("#1f4d6e"), H("#c9a227")},
         EmblemChariot},
        {8,
         "VIII",
         "Сила",
         {H("#5b2c06"), H("#b8681c"), H("#fff2d8"), H("#a4520c"), H("#6b3a0a")},
         EmblemStrength},
        {9,
         "IX",
         "Отшельник",
         {H("#1c1f2b"), H("#4a5066"), H("#eceff5"), H("#3a3f55"), H("#e6a817")},
         EmblemHermit},
        {10,
         "X",
         "Колесо Фортуны",
         {H("#2d1552"), H("#6a46a0"), H("#f1ebff"), H("#4b2a82"), H("#d09a1a")},
         EmblemWheel},
        {11,
         "XI",
         "Справедливость",
         {H("#0f3a3a"), H("#2f7f7a"), H("#e6f6f3"), H("#1d5550"), H("#b88a1e")},
         EmblemJustice,
         "Справед-|ливость"},
        {12,
         "XII",
         "Повешенный",
         {H("#0e2f4f"), H("#3d6e9e"), H("#e7f1fa"), H("#1d4266"), H("#d9a21b")},
         EmblemHangedMan,
         "Пове-|шенный"},
        {13,
         "XIII",
         "Смерть",
         {H("#111111"), H("#3e3e44"), H("#eeeeea"), H("#1e1e22"), H("#a8a8b0")},
         EmblemDeath},
        {14,
         "XIV",
         "Умеренность",
         {H("#123d52"), H("#3f88a8"), H("#eaf7fc"), H("#1f6a8c"), H("#d98b2b")},
         EmblemTemperance,
         "Умерен-|ность"},
        {15,
         "XV",
         "Дьявол",
         {H("#2a0606"), H("#6e1010"), H("#f6e3d6"), H("#6e0d0d"), H("#2a0a0a")},
         EmblemDevil},
        {16,
         "XVI",
         "Башня",
         {H("#241a2e"), H("#5a4468"), H("#f2ecf5"), H("#4a3a55"), H("#e2a10e")},
         EmblemTower},
        {17,
         "XVII",
         "Звезда",
         {H("#0a2540"), H("#28598f"), H("#eaf2ff"), H("#1f4f8a"), H("#d7a92a")},
         EmblemStar},
        {18,
         "XVIII",
         "Луна",
         {H("#101a3c"), H("#3a4a86"), H("#e7ebfa"), H("#3a4a86"), H("#8fa0d6")},
         EmblemMoon},
        {19,
         "XIX",
         "Солнце",
         {H("#7a3b00"), H("#d07a10"), H("#fff6d0"), H("#e07b00"), H("#f2b705")},
         EmblemSun},
        {20,
         "XX",
         "Суд",
         {H("#3a1c4a"), H("#7c4a94"), H("#fbf2ff"), H("#5c2f73"), H("#c7922a")},
         EmblemJudgement},
        {21,
         "XXI",
         "Мир",
         {H("#0f3a2c"), H("#2e7d5e"), H("#eefaf2"), H("#2a6b45"), H("#b5892a")},
         EmblemWorld},
        {22,
         "0",
         "Шут",
         {H("#5a4a06"), H("#a8901e"), H("#fffbe2"), H("#b0361e"), H("#2d6aa0")},
         EmblemFool},
    }};
    return cards;
}

}  // namespace

const CardInfo& Card(int n) {
    // Card indexes by position and never reads an entry's leading number, so table order alone
    // maps n to a card. Card(1) is index 0, Маг, and Card(22) is index 21, Шут, with numeral "0".
    if (n < 1 || n > kCardCount) throw std::out_of_range("card number out of range");
    return Cards()[static_cast<std::size_t>(n - 1)];
}

// Gold and GoldLight have the same RGB values that card_back.cpp writes out by hand for its
// lattice beads and the centre of its rosette halo.
QColor Gold() {
    return QColor(0xd4, 0xaf, 0x37);
}
QColor GoldDark() {
    return QColor(0x7a, 0x5c, 0x14);
}
QColor GoldLight() {
    return QColor(0xfb, 0xe7, 0xa1);
}

}  // namespace ovlanta::deck
