/*
 * Builds the save dialog and sends «Сохранить» through accept, which calls the save function and
 * closes only when it returns empty text. Otherwise accept shows the reason in fault_ and, on the
 * first failure, adds «Другой файл…» when an otherJournal function was given. That button runs
 * ChooseOtherJournal, which only reports the chosen path, so the next save goes through save_
 * again.
 */
#include "ui/journal/save_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"

namespace ovlanta {

SaveDialog::SaveDialog(const QString& question, const QString& notes, bool update,
                       SaveFunction save, OtherJournalFunction otherJournal, QWidget* parent)
    : QDialog(parent), save_(std::move(save)), otherJournal_(std::move(otherJournal)) {
    setObjectName(QStringLiteral("saveToJournal"));
    setWindowTitle(update ? QStringLiteral("Обновить запись в дневнике")
                          : QStringLiteral("Сохранить в дневник"));
    auto* layout = new QVBoxLayout(this);
    auto* questionLabel = new QLabel(QStringLiteral("&Вопрос:"), this);
    question_ = new QLineEdit(question, this);
    question_->setObjectName(QStringLiteral("question"));
    question_->setAccessibleName(QStringLiteral("Вопрос"));
    // The & in the label text makes its letter move focus to the field.
    questionLabel->setBuddy(question_);
    auto* notesLabel = new QLabel(QStringLiteral("&Заметки:"), this);
    notes_ = new QPlainTextEdit(notes, this);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setAccessibleName(QStringLiteral("Заметки"));
    notes_->setTabChangesFocus(true);
    notesLabel->setBuddy(notes_);
    // Empty and out of the way until a save fails.
    fault_ = new QLabel(this);
    fault_->setObjectName(QStringLiteral("saveFault"));
    fault_->setWordWrap(true);
    fault_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fault_->hide();
    layout->addWidget(questionLabel);
    layout->addWidget(question_);
    layout->addWidget(notesLabel);
    layout->addWidget(notes_);
    layout->addWidget(fault_);
    auto* buttons = new QDialogButtonBox(this);
    auto* saveButton =
        buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("save"));
    // As the default button, Enter in the question line saves through accept.
    saveButton->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    buttons_ = buttons;
    new WindowKeys(this, OnEscape::Close);
    resize(420, 300);
    KeepWindowPlace(this, QStringLiteral("save"));
}

QString SaveDialog::Question() const {
    // One line: whatever was pasted with line breaks becomes spaces.
    QString q = question_->text();
    // Both line feeds and carriage returns become spaces, so "a\r\nb" gives "a  b": only the ends
    // are trimmed.
    q.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return q.trimmed();
}

QString SaveDialog::Notes() const {
    return notes_->toPlainText();
}

void SaveDialog::SetTexts(const QString& question, const QString& notes) {
    question_->setText(question);
    notes_->setPlainText(notes);
}

void SaveDialog::accept() {
    // Without a save function the fault text is empty, so the dialog simply closes as accepted.
    const QString fault = save_ ? save_(Question(), Notes()) : QString();
    if (fault.isEmpty()) {
        QDialog::accept();
        return;
    }
    // The dialog stays with what was typed; the reason is said where the
    // user looks, and a screen reader hears it as the label's change.
    fault_->setText(fault);
    fault_->setAccessibleName(fault);
    fault_->show();
    // other_ is checked so that repeated failures add the button only once.
    if (otherJournal_ && !other_) {
        // Added only now: the button box shows every button it lays out,
        // and another file is no choice to offer before a save has failed.
        other_ = buttons_->addButton(QStringLiteral("&Другой файл…"), QDialogButtonBox::ActionRole);
        other_->setObjectName(QStringLiteral("otherJournal"));
        // Focusing this button does not make Enter choose another file; Enter still saves.
        other_->setAutoDefault(false);
        connect(other_, &QPushButton::clicked, this, &SaveDialog::ChooseOtherJournal);
    }
}

void SaveDialog::ChooseOtherJournal() {
    const QString path = otherJournal_(this);
    // An empty path means nothing was chosen, and the fault text already shown stays.
    if (path.isEmpty()) return;
    const QString where = QStringLiteral("Расклад будет сохранён в дневник «%1».").arg(path);
    fault_->setText(where);
    fault_->setAccessibleName(where);
    fault_->show();
}

}  // namespace ovlanta
