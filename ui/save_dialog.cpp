/*
 * Asks for the question and the notes kept with a reading in the journal, and gives back what was
 * typed. The same dialog saves a new entry or updates one, and the update flag changes only the
 * title. The caller reads Question and Notes after the dialog is accepted.
 */
#include "ui/save_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovlanta {

SaveDialog::SaveDialog(const QString& question, const QString& notes, bool update, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("saveToJournal"));
    setWindowTitle(update ? QStringLiteral("Обновить запись в дневнике")
                          : QStringLiteral("Сохранить в дневник"));
    auto* layout = new QVBoxLayout(this);
    auto* questionLabel = new QLabel(QStringLiteral("&Вопрос:"), this);
    question_ = new QLineEdit(question, this);
    question_->setObjectName(QStringLiteral("question"));
    question_->setAccessibleName(QStringLiteral("Вопрос"));
    // The & in the label's text and the buddy let Alt with that letter move focus to the field.
    questionLabel->setBuddy(question_);
    auto* notesLabel = new QLabel(QStringLiteral("&Заметки:"), this);
    notes_ = new QPlainTextEdit(notes, this);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setAccessibleName(QStringLiteral("Заметки"));
    // Without this, Tab would type a tab into the notes instead of moving on to the buttons.
    notes_->setTabChangesFocus(true);
    notesLabel->setBuddy(notes_);
    layout->addWidget(questionLabel);
    layout->addWidget(question_);
    layout->addWidget(notesLabel);
    layout->addWidget(notes_);
    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    // Enter in the question line accepts the dialog.
    save->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 300);
}

QString SaveDialog::Question() const {
    // One line: whatever was pasted with line breaks becomes spaces.
    QString q = question_->text();
    // Each break becomes its own space: "a\r\nb" gives "a  b", with two spaces. Trimming removes
    // only the spaces at the ends.
    q.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return q.trimmed();
}

QString SaveDialog::Notes() const {
    return notes_->toPlainText();
}

}  // namespace ovlanta
