#pragma once
// A card's own window: its large picture, its name and its interpretations
// for the five kinds of spread; and the list of all 22 cards that opens it.
#include <QDialog>
#include <QTimer>

class QLabel;
class QCloseEvent;
class QListWidget;
class QPlainTextEdit;

namespace ovlanta {

class ReadingKeeper;
class TextZoom;

class CardWindow : public QDialog {
    Q_OBJECT

  public:
    // keeper holds the reader's own notes on the cards (none: no notes shown).
    explicit CardWindow(QWidget* owner, ReadingKeeper* keeper = nullptr);
    // Shows card 1..22 and brings the window up.
    void ShowCard(int card);
    int Card() const { return card_; }

    QLabel* Picture() const { return picture_; }
    QLabel* Title() const { return title_; }
    QPlainTextEdit* Texts() const { return texts_; }
    // Writes the note typed here if it waits for its pause.
    void FlushNote();

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void ShowNote();
    int card_ = 0;
    QLabel* picture_;
    QLabel* title_;
    QPlainTextEdit* texts_;
    TextZoom* zoom_;
    ReadingKeeper* keeper_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* notesProblem_ = nullptr;
    QTimer pause_;
    qint64 noteRevision_ = 0;
    bool noteDirty_ = false;
};

class CardList : public QDialog {
    Q_OBJECT

  public:
    explicit CardList(QWidget* owner);
    QListWidget* List() const { return list_; }

  signals:
    // Enter, a double click or the open button on a card 1..22.
    void CardChosen(int card);

  private:
    QListWidget* list_;
};

// The text the card window shows for card: per spread type its title, then
// the interpretation or a line saying why there is none.
QString CardMeaningsText(int card);

}  // namespace ovlanta
