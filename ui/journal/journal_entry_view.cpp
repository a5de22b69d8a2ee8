/*
 * Shows one journal entry and writes its edits back one field at a time. Each edit marks its field
 * dirty and restarts a 400 ms single-shot timer. The timer's timeout calls Flush, which writes
 * each dirty field through the Writer at the revision the view holds, then emits EntryKept. A
 * Stale refusal from the writer, or a Reload that finds a newer revision while fields are still
 * dirty, leads to Conflict. Conflict copies the typed text to the clipboard, reloads through the
 * Loader and shows the notice. Show flushes before it switches entries, and Fill pushes the held
 * entry into the widgets without counting that as an edit.
 */
#include "ui/journal/journal_entry_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/photo_strip.h"
#include "ui/kit/zoom_keys.h"
#include "ui/reading/reading_sheet.h"

namespace ovlanta {

JournalEntryView::JournalEntryView(Writer write, Loader load, QWidget* parent)
    : QWidget(parent), write_(std::move(write)), load_(std::move(load)) {
    setObjectName(QStringLiteral("entryView"));
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("entryCaption"));
    caption_->setWordWrap(true);
    table_ = new QLabel(this);
    table_->setObjectName(QStringLiteral("entryTable"));
    table_->setAlignment(Qt::AlignCenter);
    photos_ = new PhotoStrip(this);
    conflict_ = new QLabel(this);
    conflict_->setObjectName(QStringLiteral("entryConflict"));
    conflict_->setWordWrap(true);
    conflict_->setFocusPolicy(Qt::TabFocus);  // reachable, so a screen reader can read it again
    conflict_->hide();
    auto* questionLabel = new QLabel(QStringLiteral("&Вопрос:"), this);
    question_ = new QLineEdit(this);
    question_->setObjectName(QStringLiteral("entryQuestion"));
    question_->setAccessibleName(QStringLiteral("Вопрос"));
    questionLabel->setBuddy(question_);
    auto* notesLabel = new QLabel(QStringLiteral("&Заметки:"), this);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("entryNotes"));
    notes_->setAccessibleName(QStringLiteral("Заметки"));
    notes_->setTabChangesFocus(true);
    notesLabel->setBuddy(notes_);
    auto* readingLabel = new QLabel(QStringLiteral("&Толкование:"), this);
    reading_ = new QPlainTextEdit(this);
    reading_->setObjectName(QStringLiteral("entryReading"));
    reading_->setAccessibleName(QStringLiteral("Толкование"));
    reading_->setReadOnly(true);
    reading_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    reading_->setTabChangesFocus(true);
    readingLabel->setBuddy(reading_);
    // The reading's normal size is two points over its font's size and at least 8: a 9-point font
    // gives 11, a 5-point font gives 8.
    basePointSize_ = std::max(8, reading_->font().pointSize() + 2);
    Zoom(0);
    // The filter sits on the viewport because a scroll area's wheel events arrive there, not on
    // the box itself.
    reading_->viewport()->installEventFilter(this);

    layout->addWidget(caption_);
    layout->addWidget(table_);
    layout->addWidget(photos_);
    layout->addWidget(conflict_);
    layout->addWidget(questionLabel);
    layout->addWidget(question_);
    layout->addWidget(notesLabel);
    layout->addWidget(notes_, 1);
    practice_ = new PracticeFields(this);
    layout->addWidget(practice_);
    layout->addWidget(readingLabel);
    layout->addWidget(reading_, 3);

    // An edit is kept after a short pause in typing, so nothing waits for a save.
    pause_.setSingleShot(true);
    // Every edit restarts the timer, so a field is written only after 400 ms without typing,
    // however many keys were pressed.
    pause_.setInterval(400);
    connect(&pause_, &QTimer::timeout, this, &JournalEntryView::Flush);
    // textEdited fires only for the user's typing, not for setText in Fill, so filling the view
    // never marks the question dirty.
    connect(question_, &QLineEdit::textEdited, this, [this] { Edited(EntryField::Question); });
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for changes made in code; the comparison skips any change that
        // leaves the notes equal to the held text, such as typing and then deleting the same
        // letter.
        if (!entry_ || notes_->toPlainText().toStdString() == entry_->notes) return;
        Edited(EntryField::Notes);
    });
    connect(practice_, &PracticeFields::Edited, this, &JournalEntryView::Edited);
    // Starts in the empty state: disabled, with the caption saying no entry is chosen.
    Show(std::nullopt);
}

void JournalEntryView::Edited(EntryField field) {
    // With no entry held there is nothing to write to, so the edit is dropped; the set keeps one
    // mark per field however often it is edited.
    if (!entry_) return;
    dirty_.insert(field);
    pause_.start();
}

void JournalEntryView::Flush() {
    pause_.stop();
    if (!entry_) return;
    while (!dirty_.empty()) {
        const EntryField field = *dirty_.begin();
        // Each write starts from the held entry with one field replaced, so the other fields go
        // out as last kept, not as typed.
        journal::Entry edited = *entry_;
        if (field == EntryField::Question)
            edited.question = question_->text().simplified().toStdString();
        else if (field == EntryField::Notes)
            edited.notes = notes_->toPlainText().toStdString();
        else
            practice_->Read(field, edited);
        // The held revision advances after each successful write, so with two dirty fields the
        // second write carries the revision the first one returned.
        const journal::Result<std::int64_t> kept = write_(entry_->revision, field, edited);
        if (!kept && kept.failure().kind == journal::Fault::Stale) {
            // The remaining dirty fields are left for Conflict, which collects them for the
            // clipboard and clears them.
            Conflict();
            return;
        }
        dirty_.erase(field);
        // Any other failure drops the field from the dirty set and leaves the held entry as it
        // was, so the loop still ends.
        if (!kept) continue;
        edited.revision = *kept;
        *entry_ = std::move(edited);
        emit EntryKept(*entry_);
    }
}

void JournalEntryView::SetSuggestions(const QStringList& querents, const QStringList& tags) {
    practice_->SetSuggestions(querents, tags);
}

void JournalEntryView::Reload() {
    if (!entry_) return;
    // A photo added or taken away leaves the entry's revision as it was.
    photos_->Refresh();
    std::optional<journal::Entry> now = load_(entry_->id);
    // If the loader finds nothing, or the revision is unchanged, the view stays as it is.
    if (!now || now->revision == entry_->revision) return;
    // Filling now would overwrite what is still waiting to be written, so that text goes through
    // Conflict instead.
    if (Unsaved()) {
        Conflict();
        return;
    }
    entry_ = std::move(now);
    Fill();
}

void JournalEntryView::Conflict() {
    // What was typed goes to the clipboard, one field under the other,
    // so that it is one paste away from the newer text.
    QStringList typed;
    // Fields come in the set's order; question and notes are taken even when empty, practice
    // fields only when they have text.
    for (const EntryField field : dirty_) {
        if (field == EntryField::Question)
            typed << question_->text();
        else if (field == EntryField::Notes)
            typed << notes_->toPlainText();
        else if (const QString text = practice_->Typed(field); !text.isEmpty())
            typed << text;
    }
    dirty_.clear();
    // The dirty set is emptied and the timer stopped first, so no later Flush writes the typed
    // text over the newer one.
    pause_.stop();
    conflict_->setText(KeepTypedAfterStale(typed));
    std::optional<journal::Entry> now = load_(entry_->id);
    // If the reload finds nothing, the old text stays on screen, but the notice still shows.
    if (now) {
        entry_ = std::move(now);
        Fill();
    }
    // The accessible name repeats the text, so that tabbing to the notice has it read again.
    conflict_->setAccessibleName(conflict_->text());
    conflict_->show();
}

void JournalEntryView::SetWritable(bool writable) {
    writable_ = writable;
    question_->setReadOnly(!writable);
    notes_->setReadOnly(!writable);
    practice_->SetWritable(writable);
    photos_->SetWritable(writable);
}

void JournalEntryView::Show(std::optional<journal::Entry> entry) {
    // Pending edits are written first, so they reach the entry they were typed in.
    Flush();
    const bool same = entry_ && entry && entry_->id == entry->id;
    // The notice survives when the same entry is shown again and is hidden when another entry or
    // none is shown.
    if (!same) conflict_->hide();
    entry_ = std::move(entry);
    Fill();
}

void JournalEntryView::Fill() {
    setEnabled(entry_.has_value());
    // 0 stands for "no entry" to the photo strip.
    photos_->Show(entry_ ? entry_->id : 0);
    if (!entry_) {
        caption_->setText(QStringLiteral("Запись не выбрана."));
        table_->clear();
        question_->clear();
        // Signals are blocked so clearing the notes is not taken as an edit.
        notes_->blockSignals(true);
        notes_->clear();
        notes_->blockSignals(false);
        reading_->clear();
        practice_->Fill(nullptr);
        return;
    }
    const ReadingSheet sheet = SheetOf(*entry_);
    caption_->setText(QStringLiteral("%1, %2%3")
                          .arg(sheet.spreadCaption, SheetDate(sheet.when),
                               sheet.manual ? QStringLiteral(", вручную") : QString()));
    std::vector<SheetCard> cards = sheet.cards;
    table_->setPixmap(QPixmap::fromImage(SpreadPicture(cards, 0.3)));
    table_->setAccessibleName(QStringLiteral("Карты расклада"));
    question_->setText(sheet.question);
    notes_->blockSignals(true);
    notes_->setPlainText(sheet.notes);
    notes_->blockSignals(false);
    QString reading = QString::fromStdString(entry_->reading);
    // Windows line ends become single newlines before the text is shown.
    reading.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    reading_->setPlainText(reading);
    practice_->Fill(&*entry_);
}

void JournalEntryView::Zoom(int steps) {
    // A point a step, from four under the normal size to twenty over it.
    const ZoomScale scale{basePointSize_ - 4, basePointSize_ + 20, [](int) { return 1; }};
    QFont font = reading_->font();
    // Zoom(0) resets to the normal size; any other count steps from the current size.
    font.setPointSize(steps == 0 ? basePointSize_ : ZoomStepped(font.pointSize(), steps, scale));
    reading_->setFont(font);
}

bool JournalEntryView::eventFilter(QObject* watched, QEvent* event) {
    // Taken before the box's own Ctrl+wheel zoom, which knows no bounds.
    if (watched == reading_->viewport() && event->type() == QEvent::Wheel &&
        TakeCtrlWheel(static_cast<QWheelEvent*>(event), [this](int steps) { Zoom(steps); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace ovlanta
