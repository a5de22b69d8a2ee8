/*
 * Puts the journal items into the menu and moves readings between the table and the journal.
 * CurrentSheet reads the main window's spread into a ReadingSheet, and EntryOf and SheetOf convert
 * between sheets and journal entries. Store opens the journal on first use, keeps it, and turns
 * each burst of change notices into one JournalChanged. SaveToJournal remembers the spread serial,
 * entry id and card count it saved; a later save of the same spread updates that entry, and
 * Unsaved compares against them. Each handler first calls UpdateEnabled and returns if its item is
 * disabled, so a shortcut cannot go past the menu's checks.
 */
#include "ui/journal_menu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTextDocument>
#include <QTimeZone>
#include <QTimer>

#include "ui/Main.h"
#include "ui/error_report.h"
#include "ui/journal_faults.h"
#include "ui/journal_window.h"
#include "ui/manual_spread_dialog.h"
#include "ui/message_box.h"
#include "ui/paper_dialogs.h"
#include "ui/save_dialog.h"

namespace ovlanta {

journal::Entry EntryOf(const ReadingSheet& sheet) {
    journal::Entry e;
    e.createdUnix = sheet.when.toSecsSinceEpoch();
    // offsetFromUtc is in seconds and is kept in minutes: 10800 becomes 180.
    e.utcOffsetMinutes = sheet.when.offsetFromUtc() / 60;
    e.zone = sheet.when.timeZone().id().toStdString();
    e.spreadType = sheet.spreadType;
    e.spreadCaption = sheet.spreadCaption.toStdString();
    e.question = sheet.question.toStdString();
    e.notes = sheet.notes.toStdString();
    for (const SheetCard& c : sheet.cards) e.cards.push_back({c.place, c.card});
    e.reading = sheet.reading;
    e.manual = sheet.manual;
    return e;
}

ReadingSheet SheetOf(const journal::Entry& e) {
    ReadingSheet sheet;
    // The time is rebuilt from the saved offset alone, not from the zone id.
    sheet.when = QDateTime::fromSecsSinceEpoch(e.createdUnix, QTimeZone(e.utcOffsetMinutes * 60));
    sheet.spreadType = e.spreadType;
    sheet.spreadCaption = QString::fromStdString(e.spreadCaption);
    sheet.question = QString::fromStdString(e.question);
    sheet.notes = QString::fromStdString(e.notes);
    // journal::Card and SheetCard list place and card in opposite order, which is why the braces
    // are swapped in the two directions.
    for (const journal::Card& c : e.cards) sheet.cards.push_back({c.card, c.place});
    sheet.reading = e.reading;
    sheet.manual = e.manual;
    return sheet;
}

JournalMenu::JournalMenu(Tmainw* window, QMenu* menu, QAction* before)
    : QObject(window), w_(window) {
    // Each item is an action owned by the window and named for lookup. It gets a shortcut only
    // when keys is non-empty, goes in front of `before`, and is wired to its handler.
    auto item = [&](const char* name, const QString& text, QKeySequence keys,
                    void (JournalMenu::*handler)()) {
        auto* action = new QAction(text, window);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) action->setShortcut(keys);
        menu->insertAction(before, action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    menu->insertSeparator(before);
    SaveItem = item("NJournalSave", QStringLiteral("&Сохранить в дневник…"),
                    QKeySequence(Qt::CTRL | Qt::Key_S), &JournalMenu::SaveToJournal);
    JournalItem = item("NJournal", QStringLiteral("&Дневник…"), QKeySequence(Qt::CTRL | Qt::Key_J),
                       &JournalMenu::OpenJournal);
    ManualItem = item("NJournalManual", QStringLiteral("Записать свой &расклад…"), {},
                      &JournalMenu::RecordSpread);
    PrintItem = item("NJournalPrint", QStringLiteral("Пе&чать…"),
                     QKeySequence(Qt::CTRL | Qt::Key_P), &JournalMenu::PrintReading);
    ExportItem =
        item("NJournalExport", QStringLiteral("&Экспорт…"), {}, &JournalMenu::ExportReading);
    menu->insertSeparator(before);
    // The items are enabled again each time the menu opens, so they match the table at that
    // moment.
    connect(menu, &QMenu::aboutToShow, this, &JournalMenu::UpdateEnabled);
}

JournalMenu::~JournalMenu() = default;

void JournalMenu::UpdateEnabled() {
    const Spread& spread = w_->SpreadCommands();
    const bool idle = !spread.Shuffling();
    const bool laid = !spread.State().Laid.empty();
    SaveItem->setEnabled(idle && laid);
    JournalItem->setEnabled(idle);
    ManualItem->setEnabled(idle);
    PrintItem->setEnabled(idle && laid);
    ExportItem->setEnabled(idle && laid);
}

ReadingSheet JournalMenu::CurrentSheet() const {
    const SpreadState& s = w_->SpreadCommands().State();
    ReadingSheet sheet;
    sheet.when = QDateTime::currentDateTime();
    // The spread is of the type its first card was drawn for.
    sheet.spreadType = s.Laid.empty() ? s.SpreadType : s.Laid.front().SpreadType;
    // A type outside the known range gets no caption, which stays empty.
    if (sheet.spreadType >= kFirstSpreadType && sheet.spreadType <= kLastSpreadType)
        sheet.spreadCaption = w_->SpreadCaption(sheet.spreadType);
    for (const LaidCard& c : s.Laid) {
        sheet.cards.push_back({c.Card, c.Place});
        // One card laid by hand marks the whole sheet as manual.
        sheet.manual = sheet.manual || c.ByHand;
    }
    sheet.reading = s.ReadingHistory;
    return sheet;
}

std::shared_ptr<journal::Store> JournalMenu::Store(bool create) {
    if (store_) return store_;
    auto opened = journal::Store::Open(JournalPath().toStdString(), create);
    // A success resets the failure to its default, so OpenFailure tells only about the last try.
    openFailure_ = opened ? journal::Failure{} : opened.failure();
    if (!opened) {
        // A missing journal is not reported, so each caller can say it its own way, as the backup
        // export does. The report goes to the journal window if it is open, otherwise to the main
        // window.
        if (opened.failure().kind != journal::Fault::NoJournal)
            ReportJournalFault(window_ ? static_cast<QWidget*>(window_) : w_, opened.failure());
        return nullptr;
    }
    store_ = std::make_shared<journal::Store>(std::move(*opened));
    // Views read the journal again once the write that changed it is over,
    // and once for a burst of changes.
    store_->Listen([this] {
        // Notices arriving before the event loop runs again share one queued signal. For example,
        // three writes in one handler give one JournalChanged.
        if (changeQueued_) return;
        changeQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            changeQueued_ = false;
            emit JournalChanged();
        });
    });
    return store_;
}

void JournalMenu::SaveToJournal() {
    // The state is checked again here, since the shortcut works without the menu being opened.
    UpdateEnabled();
    if (!SaveItem->isEnabled()) return;
    ReadingSheet sheet = CurrentSheet();
    const std::uint32_t serial = w_->SpreadCommands().State().SpreadSerial;
    journal::Entry entry = EntryOf(sheet);
    // The same spread again: its entry grows, keeping its date, question and notes.
    const bool again = savedId_ != 0 && serial == savedSerial_;
    if (again) {
        if (auto store = Store(false)) {
            // If the old entry cannot be loaded, the entry stays as EntryOf made it, and none of
            // the old date, question or notes are carried over.
            if (auto old = store->Load(savedId_)) {
                entry.id = old->id;
                entry.uid = old->uid;
                entry.createdUnix = old->createdUnix;
                entry.utcOffsetMinutes = old->utcOffsetMinutes;
                entry.zone = old->zone;
                entry.question = old->question;
                entry.notes = old->notes;
                entry.revision = old->revision;
            }
        }
    }
    // The dialog opens again after a Stale conflict, showing the stored text. It leaves on
    // success, and returns on cancel or any other failure.
    for (;;) {
        SaveDialog dialog(QString::fromStdString(entry.question),
                          QString::fromStdString(entry.notes), entry.id != 0, w_);
        if (dialog.exec() != QDialog::Accepted) return;
        entry.question = dialog.Question().toStdString();
        entry.notes = dialog.Notes().toStdString();
        // The first save creates the journal file.
        auto store = Store(true);
        if (!store) return;
        const journal::Status saved = store->Save(entry);
        if (saved) break;
        if (saved.failure().kind != journal::Fault::Stale) {
            ReportJournalFault(w_, saved.failure());
            return;
        }
        // The journal window wrote the entry meanwhile: its text is shown
        // again, and what was typed here is one paste away.
        auto now = store->Load(entry.id);
        if (!now) {
            ReportJournalFault(w_, now.failure());
            return;
        }
        QGuiApplication::clipboard()->setText(dialog.Question() + QStringLiteral("\n") +
                                              dialog.Notes());
        MessageBoxRequest told;
        told.title = QStringLiteral("Сохранить в дневник");
        told.text = QStringLiteral(
            "Запись изменена в другом окне; показан новый текст. Набранное вами — в буфере "
            "обмена (Ctrl+V).");
        told.icon = QMessageBox::Information;
        told.parent = w_;
        told.modal = true;
        told.objectName = QStringLiteral("staleEntry");
        ShowBoxFor(told.parent, told);
        entry.question = now->question;
        entry.notes = now->notes;
        // The newer revision is taken, so the next Save is checked against what is stored now.
        entry.revision = now->revision;
    }
    // These are set only after a successful save, so a cancelled or failed save still counts as
    // unsaved.
    savedSerial_ = serial;
    savedId_ = entry.id;
    savedCards_ = entry.cards.size();
}

void JournalMenu::OpenJournal() {
    UpdateEnabled();
    if (!JournalItem->isEnabled()) return;
    // QPointer becomes null once the window is destroyed, so a new one is made then.
    if (!window_) window_ = new JournalWindow(this);
    window_->Refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool JournalMenu::Unsaved() const {
    const SpreadState& s = w_->SpreadCommands().State();
    if (s.Laid.empty()) return false;
    // For example, three cards saved under serial 7 and then a fourth drawn: serial 7 still, but
    // size 4 is not 3, so the table is unsaved.
    return savedId_ == 0 || s.SpreadSerial != savedSerial_ || s.Laid.size() != savedCards_;
}

void JournalMenu::RecordSpread() {
    UpdateEnabled();
    if (!ManualItem->isEnabled()) return;
    // Recording starts a new spread, which clears the table as «Заново» does.
    if (Unsaved()) {
        MessageBoxRequest ask;
        ask.title = QStringLiteral("Записать свой расклад");
        ask.text = QStringLiteral(
            "Расклад на столе не сохранён в дневник. Убрать его и записать свой расклад?");
        ask.parent = w_;
        ask.objectName = QStringLiteral("discardReading");
        if (!AskYesNo(ask)) return;
    }
    // The captions are indexed by spread code; slots below kFirstSpreadType stay empty.
    std::array<QString, kLastSpreadType + 1> captions;
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        captions.at(static_cast<std::size_t>(code)) = w_->SpreadCaption(code);
    ManualSpreadDialog dialog(captions, w_->SpreadCommands().State().SpreadType, w_);
    // Accepting with no cards does the same as cancelling.
    if (dialog.exec() != QDialog::Accepted || dialog.Cards().empty()) return;
    // A new spread of its own, laid card by card as a draw would lay them.
    w_->RecordSpread(dialog.SpreadType(), dialog.Cards());
}

void JournalMenu::PrintReading() {
    UpdateEnabled();
    if (!PrintItem->isEnabled()) return;
    const auto doc = ReadingDocument(CurrentSheet());
    PrintWithPreview(*doc, w_);
}

void JournalMenu::ExportReading() {
    UpdateEnabled();
    if (!ExportItem->isEnabled()) return;
    const ReadingSheet sheet = CurrentSheet();
    const auto doc = ReadingDocument(sheet);
    // The reading's time goes into the title with hyphens instead of colons in the time.
    ExportWithDialog(
        *doc,
        QStringLiteral("Расклад %1").arg(sheet.when.toString(QStringLiteral("yyyy-MM-dd HH-mm"))),
        w_);
}

}  // namespace ovlanta
