#pragma once
// «Сохранить в дневник…»: the question (one line) and the notes to keep with
// the reading. «Сохранить» writes through the save function it is given and
// closes only once that succeeded; a failure is told inside the dialog, with
// everything typed still there, to try again or to pick another journal file.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QDialogButtonBox;
class QPushButton;

namespace ovlanta {

class SaveDialog : public QDialog {
    Q_OBJECT

  public:
    // Writes the reading with the question and notes typed; the reason in
    // words when it failed, empty once saved.
    using SaveFunction = std::function<QString(const QString& question, const QString& notes)>;
    // Asks for another journal file and uses it from then on; the file's
    // path, or empty when none was chosen.
    using OtherJournalFunction = std::function<QString(QWidget* parent)>;

    SaveDialog(const QString& question, const QString& notes, bool update, SaveFunction save,
               OtherJournalFunction otherJournal, QWidget* parent);
    QString Question() const;
    QString Notes() const;
    // Shows these texts instead of what the fields hold (the journal's newer
    // text of the entry).
    void SetTexts(const QString& question, const QString& notes);

    void accept() override;

  private:
    void ChooseOtherJournal();

    SaveFunction save_;
    OtherJournalFunction otherJournal_;
    QLineEdit* question_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* fault_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* other_ = nullptr;  // once a save has failed
};

}  // namespace ovlanta
