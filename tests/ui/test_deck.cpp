/*
 * Tells which deck picture a QLabel shows by its colour. Each card face and each of the deck's two
 * backs has a colour from TempDeck, and Classify samples a single pixel and matches it within a
 * tolerance. Before that it tests for exact pixel equality with the two built-in backs.
 * CardsOnTable and LatestDraw find the labels Image1 to Image22 and Image23 by object name and
 * classify each one.
 */
#include "tests/ui/test_deck.h"

#include <QLabel>
#include <QPixmap>
#include <cstdlib>

#include "ui/main/builtin_pictures.h"

namespace ovlanta::test {
namespace {

QColor FromRgb(std::uint32_t rgb) {
    return QColor(static_cast<QRgb>(rgb));
}

// Sum of the absolute RGB differences, from 0 to 765; alpha is ignored.
int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

}  // namespace

QColor CardColor(int card) {
    return FromRgb(TempDeck::ColourOf(card));
}

QColor DeckSmallBackColor() {
    // The deck's small back uses the colour that ColourOf gives for 0.
    return FromRgb(TempDeck::ColourOf(0));
}
QColor DeckLargeBackColor() {
    return FromRgb(TempDeck::LargeBackColour());
}

QString DeckPath(const TempDeck& deck) {
    return QString::fromStdString(deck.Root().string());
}

int Classify(const QImage& image) {
    // A null image, such as a label with no pixmap, is reported as unknown.
    if (image.isNull()) return kUnknownPicture;
    // The built-in backs are recognised by their exact pixels.
    for (const QImage& builtin : {BuiltinSmallBack(), BuiltinLargeBack()})
        if (image.convertToFormat(QImage::Format_RGB32) ==
            builtin.convertToFormat(QImage::Format_RGB32))
            return kBuiltinBack;
    // The single pixel at (2, 2) stands for the whole picture.
    const QColor seen = image.pixelColor(2, 2);
    constexpr int kTolerance = 24;
    // Cards are tried from 1 to 22 and the first within tolerance wins, so faces take precedence
    // over the backs. For example, a seen colour of (100,100,100) against a card colour of
    // (110,95,100) gives 10+5+0 = 15, which is within 24 and so matches.
    for (int card = 1; card <= 22; ++card)
        if (Distance(seen, CardColor(card)) <= kTolerance) return card;
    if (Distance(seen, DeckSmallBackColor()) <= kTolerance) return kDeckSmallBack;
    if (Distance(seen, DeckLargeBackColor()) <= kTolerance) return kDeckLargeBack;
    return kUnknownPicture;
}

int Classify(const QLabel* picture) {
    return Classify(picture->pixmap().toImage());
}

int CardsOnTable(const QWidget& window) {
    int cards = 0;
    for (int n = 1; n <= 22; ++n) {
        const int shown = Classify(window.findChild<QLabel*>(QStringLiteral("Image%1").arg(n)));
        // The comparison adds 1 for a face and 0 for a back or an unknown picture.
        cards += shown >= 1 && shown <= 22;
    }
    return cards;
}

std::pair<int, int> LatestDraw(const QWidget& window) {
    // Image23 is the large picture; the first place from 1 to 22 with the same classification is
    // returned together with that value.
    const int card = Classify(window.findChild<QLabel*>(QStringLiteral("Image23")));
    for (int n = 1; n <= 22; ++n)
        if (Classify(window.findChild<QLabel*>(QStringLiteral("Image%1").arg(n))) == card)
            return {n, card};
    return {0, card};
}

QString Shown(const std::string& reading) {
    QString text = QString::fromStdString(reading);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A newline is always appended after the last line.
    return text + QLatin1Char('\n');
}

// A separator line of 48 '=' characters.
std::string Rule() {
    return std::string(48, '=');
}

}  // namespace ovlanta::test
