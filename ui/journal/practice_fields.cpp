/*
 * Builds the practice fields of an entry in a form, and moves them between a journal entry and the
 * widgets. Fill writes an entry in while filling_ is set, each change the user makes emits Edited
 * with the EntryField it belongs to, and Read copies one field back into an entry. SetSuggestions
 * refills the querent list and the tag completer's model without losing what was typed. Free
 * helpers turn typed tags into a list, and outcomes and querents into words.
 */
#include "ui/journal/practice_fields.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <algorithm>

namespace ovlanta {
namespace {

// Completes the tag being typed, the last after a comma, and keeps the ones before.
class TagCompleter : public QCompleter {
  public:
    TagCompleter(QAbstractItemModel* model, QLineEdit* edit)
        : QCompleter(model, edit), edit_(edit) {
        setCaseSensitivity(Qt::CaseInsensitive);
        // Matching is case-insensitive and anywhere in the name, so typing «ден» offers «деньги».
        setFilterMode(Qt::MatchContains);
    }
    // Only the text after the last comma is matched, trimmed: «работа, ден» matches on «ден». With
    // no comma, section(-1) gives the whole text.
    QStringList splitPath(const QString& path) const override {
        return {path.section(QLatin1Char(','), -1).trimmed()};
    }
    // Everything up to and including the last comma is kept, one space is added, then the chosen
    // tag: «работа, ден» with «деньги» becomes «работа, деньги». With no comma the tag replaces
    // the whole text.
    QString pathFromIndex(const QModelIndex& index) const override {
        QString before = edit_->text();
        const qsizetype comma = before.lastIndexOf(QLatin1Char(','));
        before = comma < 0 ? QString() : before.left(comma + 1) + QLatin1Char(' ');
        return before + index.data().toString();
    }

  private:
    QLineEdit* edit_;
};

QPlainTextEdit* SmallText(QWidget* parent, const char* name, const QString& accessible) {
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QString::fromLatin1(name));
    text->setAccessibleName(accessible);
    // Tab moves focus instead of typing a tab, and the height is capped at four line spacings.
    text->setTabChangesFocus(true);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 4);
    return text;
}

}  // namespace

std::vector<std::string> TagsOf(const QString& typed) {
    std::vector<std::string> tags;
    for (const QString& part : typed.split(QLatin1Char(','))) {
        // simplified trims and collapses inner whitespace, so « новая   работа » becomes «новая
        // работа». The comparison is case-sensitive, so «Работа» and «работа» are both kept; the
        // first order of appearance is kept, and empty input gives an empty list.
        const std::string tag = part.simplified().toStdString();
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    }
    return tags;
}

QString QuerentText(const std::string& querent) {
    return querent.empty() ? QStringLiteral("я") : QString::fromStdString(querent);
}

QString OutcomeText(journal::Outcome outcome) {
    switch (outcome) {
        case journal::Outcome::Yes:
            return QStringLiteral("Да");
        case journal::Outcome::Partly:
            return QStringLiteral("Отчасти");
        case journal::Outcome::No:
            return QStringLiteral("Нет");
        case journal::Outcome::Unknown:
            break;
    }
    // Unknown, and any value outside the four cases, ends here.
    return QStringLiteral("Пока неизвестно");
}

PracticeFields::PracticeFields(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    outcome_ = new QComboBox(this);
    outcome_->setObjectName(QStringLiteral("entryOutcome"));
    outcome_->setAccessibleName(QStringLiteral("Сбылось?"));
    for (const auto o : {journal::Outcome::Unknown, journal::Outcome::Yes, journal::Outcome::Partly,
                         journal::Outcome::No})
        outcome_->addItem(OutcomeText(o), static_cast<int>(o));
    outcomeNote_ = SmallText(this, "entryOutcomeNote", QStringLiteral("Что произошло"));
    querent_ = new QComboBox(this);
    querent_->setObjectName(QStringLiteral("entryQuerent"));
    querent_->setAccessibleName(QStringLiteral("Для кого"));
    querent_->setEditable(true);
    // Enter does not add a typed name to the list; the list comes only from SetSuggestions.
    querent_->setInsertPolicy(QComboBox::NoInsert);
    querent_->lineEdit()->setPlaceholderText(QStringLiteral("я"));
    querent_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    tags_ = new QLineEdit(this);
    tags_->setObjectName(QStringLiteral("entryTags"));
    tags_->setAccessibleName(QStringLiteral("Метки"));
    tags_->setPlaceholderText(QStringLiteral("через запятую"));
    tagNames_ = new QStringListModel(this);
    tags_->setCompleter(new TagCompleter(tagNames_, tags_));
    evening_ = SmallText(this, "entryEvening", QStringLiteral("Как прошёл день"));
    form->addRow(QStringLiteral("&Сбылось?"), outcome_);
    form->addRow(QStringLiteral("Что произош&ло:"), outcomeNote_);
    form->addRow(QStringLiteral("&Для кого:"), querent_);
    form->addRow(QStringLiteral("&Метки:"), tags_);
    form->addRow(QStringLiteral("&Как прошёл день:"), evening_);
    // This is the label the form made for the row, so Fill can hide it along with the field; it is
    // null-checked there.
    eveningLabel_ = qobject_cast<QLabel*>(form->labelForField(evening_));

    // Each slot emits Edited only when filling_ is false, so changes made by Fill and
    // SetSuggestions stay silent. The combo and the note both report Outcome because Read writes
    // them together.
    const auto edited = [this](EntryField field) {
        return [this, field] {
            if (!filling_) emit Edited(field);
        };
    };
    connect(outcome_, &QComboBox::currentIndexChanged, this, edited(EntryField::Outcome));
    connect(outcomeNote_, &QPlainTextEdit::textChanged, this, edited(EntryField::Outcome));
    connect(querent_, &QComboBox::editTextChanged, this, edited(EntryField::Querent));
    connect(tags_, &QLineEdit::textChanged, this, edited(EntryField::Tags));
    connect(evening_, &QPlainTextEdit::textChanged, this, edited(EntryField::Evening));
}

void PracticeFields::Fill(const journal::Entry* entry) {
    // The widgets emit their change signals synchronously inside the setters below, so filling_
    // must stay true until the last one is set.
    filling_ = true;
    // Without an entry, the item whose data is 0 is selected.
    const int outcome = entry ? static_cast<int>(entry->outcome) : 0;
    outcome_->setCurrentIndex(outcome_->findData(outcome));
    outcomeNote_->setPlainText(entry ? QString::fromStdString(entry->outcomeNote) : QString());
    querent_->setEditText(entry ? QString::fromStdString(entry->querent) : QString());
    QStringList tags;
    if (entry)
        for (const std::string& tag : entry->tags) tags << QString::fromStdString(tag);
    tags_->setText(tags.join(QStringLiteral(", ")));
    evening_->setPlainText(entry ? QString::fromStdString(entry->eveningNote) : QString());
    // The evening's note belongs to a card of the day (or to one that has it).
    const bool evening = entry && (!entry->day.empty() || !entry->eveningNote.empty());
    evening_->setVisible(evening);
    if (eveningLabel_) eveningLabel_->setVisible(evening);
    filling_ = false;
}

void PracticeFields::SetSuggestions(const QStringList& querents, const QStringList& tags) {
    filling_ = true;
    // Clearing an editable combo also empties its edit text, so the typed querent is kept and put
    // back.
    const QString typed = querent_->currentText();
    querent_->clear();
    querent_->addItems(querents);
    querent_->setEditText(typed);
    tagNames_->setStringList(tags);
    filling_ = false;
}

void PracticeFields::SetWritable(bool writable) {
    outcome_->setEnabled(writable);
    outcomeNote_->setReadOnly(!writable);
    querent_->setEnabled(writable);
    tags_->setReadOnly(!writable);
    evening_->setReadOnly(!writable);
}

void PracticeFields::Read(EntryField field, journal::Entry& entry) const {
    switch (field) {
        case EntryField::Querent:
            // Trimmed and with spaces collapsed; an empty querent is shown by QuerentText as «я».
            entry.querent = querent_->currentText().simplified().toStdString();
            break;
        case EntryField::Tags:
            entry.tags = TagsOf(tags_->text());
            break;
        case EntryField::Outcome:
            entry.outcome = static_cast<journal::Outcome>(outcome_->currentData().toInt());
            entry.outcomeNote = outcomeNote_->toPlainText().toStdString();
            break;
        case EntryField::Evening:
            entry.eveningNote = evening_->toPlainText().toStdString();
            break;
        // Question and Notes are not on this widget: Read leaves the entry as it is, and Typed
        // returns an empty string.
        case EntryField::Question:
        case EntryField::Notes:
            break;
    }
}

QString PracticeFields::Typed(EntryField field) const {
    switch (field) {
        case EntryField::Querent:
            return querent_->currentText();
        case EntryField::Tags:
            return tags_->text();
        case EntryField::Outcome:
            // For Outcome only the note is returned, not the combo's choice.
            return outcomeNote_->toPlainText();
        case EntryField::Evening:
            return evening_->toPlainText();
        case EntryField::Question:
        case EntryField::Notes:
            break;
    }
    return {};
}

}  // namespace ovlanta
