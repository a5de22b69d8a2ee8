#pragma once
// A small deck written by the tests into a temporary working directory:
// each card's pictures are one solid colour of its own, so the card a place
// shows can be told by sampling its pixmap; texts say which card and type
// they belong to; the candle is a tiny four-frame clip.
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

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

// The lines of the interpretation of card for spread type (UTF-8).
std::string TextLine1(int card, int type);
std::string TextLine2(int card, int type);

// The memo's text for a reading whose CR LF line breaks the window shows.
QString Shown(const std::string& reading);
// The separator line between entries.
std::string Rule();

// Writes the whole deck into dir: card/, text/, Help/ (without rasklad.chm)
// and, when withClip, svecha.avi.
void WriteDeck(const QString& dir, bool withClip = true);

// Which picture an image shows (sampled near its top-left corner).
int Classify(const QImage& image);
int Classify(const QLabel* picture);
// How many of the 22 places of a window show a card face.
int CardsOnTable(const QWidget& window);

// Makes a deck in a fresh temporary folder and works there until destroyed.
class DeckDir {
  public:
    explicit DeckDir(bool withClip = true);
    ~DeckDir();
    DeckDir(const DeckDir&) = delete;
    DeckDir& operator=(const DeckDir&) = delete;
    QString Path() const { return dir_.path(); }
    // Removes a deck file such as "card/5.jpg".
    void Remove(const QString& relative) const;

  private:
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace ovlanta::test
