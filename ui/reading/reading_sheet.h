#pragma once
// A reading as it goes on paper or into a file: one document (the spread as a
// picture, the question, the cards, the reading, the notes) that printing and
// every export format are made from.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QTextDocument;

namespace ovlanta {

struct SheetCard {
    int card = 0;   // 1..22
    int place = 0;  // 1..22
};

struct ReadingSheet {
    QDateTime when;  // local, with its zone
    int spreadType = 0;
    QString spreadCaption;
    QString question;
    QString notes;
    std::vector<SheetCard> cards;  // in the order they came
    std::string reading;           // as the engine composed it: UTF-8, CR LF
    bool manual = false;
    // The practice around the reading, as words; empty where there is none.
    QString querent;  // for whom, when not for the reader themself
    QString tags;     // "работа, деньги"
    QString outcome;  // «Сбылось?» once it is known
    QString outcomeNote;
    QString eveningNote;
};

// The table from above: each card's small face on its place, laid out like
// the main window's table; a card whose picture cannot be loaded shows its
// number and name instead. `scale` 1 is the window's own size.
QImage SpreadPicture(const std::vector<SheetCard>& cards, qreal scale = 1.0);

// The name under which the document holds the spread picture of its
// n-th reading (0 for a document of one reading).
QString SpreadPictureName(std::size_t n);

std::unique_ptr<QTextDocument> ReadingDocument(const ReadingSheet& sheet);
// Several readings in one document, each from a new page on paper.
std::unique_ptr<QTextDocument> ReadingsDocument(const std::vector<ReadingSheet>& sheets);

// The date as the documents and the journal show it, with its zone's offset.
QString SheetDate(const QDateTime& when);

}  // namespace ovlanta
