#pragma once
// The practice's fields of an opened entry: «Сбылось?» and «Что произошло»,
// «Для кого» (names used before offered), tags (those used before offered
// as they are typed) and, for a card of the day, «Как прошёл день».
#include <QWidget>

#include "journal/journal.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;

namespace ovlanta {

// What of an entry the journal window writes on its own.
enum class EntryField { Question, Notes, Querent, Tags, Outcome, Evening };

class PracticeFields : public QWidget {
    Q_OBJECT

  public:
    explicit PracticeFields(QWidget* parent);
    // Shows the entry's fields, or empties them; says nothing of edits.
    void Fill(const journal::Entry* entry);
    void SetSuggestions(const QStringList& querents, const QStringList& tags);
    void SetWritable(bool writable);
    // Puts the field as typed into entry.
    void Read(EntryField field, journal::Entry& entry) const;
    // The field's text as typed, for the clipboard after a refused write.
    QString Typed(EntryField field) const;

  signals:
    void Edited(EntryField field);

  private:
    QComboBox* outcome_ = nullptr;
    QPlainTextEdit* outcomeNote_ = nullptr;
    QComboBox* querent_ = nullptr;
    QLineEdit* tags_ = nullptr;
    QStringListModel* tagNames_ = nullptr;
    QLabel* eveningLabel_ = nullptr;
    QPlainTextEdit* evening_ = nullptr;
    bool filling_ = false;
};

// "работа, деньги" as tags: trimmed, empty ones dropped, each once.
std::vector<std::string> TagsOf(const QString& typed);
// The querent as a list shows it: «я» for the reader themself.
QString QuerentText(const std::string& querent);
// «Сбылось?» as a word.
QString OutcomeText(journal::Outcome outcome);

}  // namespace ovlanta
