/*
 * Adds the journal commands to the reading table's menu and carries readings between the table and
 * the journal store. EntryOf and SheetOf convert a ReadingSheet to a journal::Entry and back.
 * JournalMenu opens the store lazily, shares it with the journal window and forwards its change
 * notices as JournalChanged. savedId_, savedSerial_ and savedCards_ record which spread on the
 * table was last saved, so a later save extends that entry, Unsaved can tell when the table holds
 * more, and MayQuit can ask before quitting. Most commands refresh the enabled state first,
 * because shortcuts fire without the menu being opened.
 */
#include "ui/journal/journal_menu.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTextDocument>
#include <QTimeZone>
#include <QTimer>
#include <utility>
#include <vector>

#include "engine/spread.h"
#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_window.h"
#include "ui/journal/manual_spread_dialog.h"
#include "ui/journal/practice_fields.h"
#include "ui/journal/save_dialog.h"
#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/error_report.h"
#include "ui/kit/message_box.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"
#include "ui/reading/paper_dialogs.h"

namespace ovlanta {

journal::Entry EntryOf(const ReadingSheet& sheet) {
    journal::Entry e;
    e.createdUnix = sheet.when.toSecsSinceEpoch();
    // The offset is kept in minutes next to the Unix time, so SheetOf can rebuild the same
    // wall-clock time.
    e.utcOffsetMinutes = sheet.when.offsetFromUtc() / 60;
    e.zone = sheet.when.timeZone().id().toStdString();
    e.spreadType = sheet.spreadType;
    e.spreadCaption = sheet.spreadCaption.toStdString();
    e.question = sheet.question.toStdString();
    e.notes = sheet.notes.toStdString();
    // The entry stores each card as place then card, the reverse of SheetCard's order.
    for (const SheetCard& c : sheet.cards) e.cards.push_back({c.place, c.card});
    e.reading = sheet.reading;
    e.manual = sheet.manual;
    return e;
}

ReadingSheet SheetOf(const journal::Entry& e) {
    ReadingSheet sheet;
    // Rebuilt in the saved fixed offset. Querent and outcome are set only when known, so an empty
    // querent or an Unknown outcome leaves those sheet fields unset.
    sheet.when = QDateTime::fromSecsSinceEpoch(e.createdUnix, QTimeZone(e.utcOffsetMinutes * 60));
    sheet.spreadType = e.spreadType;
    sheet.spreadCaption = QString::fromStdString(e.spreadCaption);
    sheet.question = QString::fromStdString(e.question);
    sheet.notes = QString::fromStdString(e.notes);
    for (const journal::Card& c : e.cards) sheet.cards.push_back({c.card, c.place});
    sheet.reading = e.reading;
    sheet.manual = e.manual;
    if (!e.querent.empty()) sheet.querent = QString::fromStdString(e.querent);
    QStringList tags;
    for (const std::string& tag : e.tags) tags << QString::fromStdString(tag);
    sheet.tags = tags.join(QStringLiteral(", "));
    if (e.outcome != journal::Outcome::Unknown) sheet.outcome = OutcomeText(e.outcome);
    sheet.outcomeNote = QString::fromStdString(e.outcomeNote);
    sheet.eveningNote = QString::fromStdString(e.eveningNote);
    return sheet;
}

JournalMenu::JournalMenu(ReadingTable& table, QMenu* menu, QAction* before)
    : QObject(table.TableWindow()),
      table_(table),
      path_(QString::fromStdString(journal::DefaultPath())) {
    QWidget* window = table.TableWindow();
    // Each item is owned by the table window, inserted before the action named by before, and
    // bound to a JournalMenu member. An empty key sequence leaves the item without a shortcut.
    auto item = [&](const char* name, const QString& text, QKeySequence keys, auto handler) {
        auto* action = new QAction(text, window);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) action->setShortcut(keys);
        menu->insertAction(before, action);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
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
    // After every item the menu had, so that none of them moves.
    DayCardItem = item("NDayCard", QStringLiteral("&Карта дня"), QKeySequence(Qt::CTRL | Qt::Key_D),
                       &JournalMenu::CardOfTheDay);
    menu->removeAction(DayCardItem);
    menu->addAction(DayCardItem);
    // The enabled state is worked out each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &JournalMenu::UpdateEnabled);
}

JournalMenu::~JournalMenu() = default;

// Save, print and export need cards on the table, and these five items wait while the deck is
// shuffling.
void JournalMenu::UpdateEnabled() {
    const Spread& spread = table_.SpreadCommands();
    const bool idle = !spread.Shuffling();
    const bool laid = !spread.State().Laid.empty();
    SaveItem->setEnabled(idle && laid);
    JournalItem->setEnabled(idle);
    ManualItem->setEnabled(idle);
    PrintItem->setEnabled(idle && laid);
    ExportItem->setEnabled(idle && laid);
}

ReadingSheet JournalMenu::CurrentSheet() const {
    const SpreadState& s = table_.SpreadCommands().State();
    ReadingSheet sheet;
    sheet.when = QDateTime::currentDateTime();
    // The spread is of the type its first card was drawn for.
    sheet.spreadType = s.Laid.empty() ? s.SpreadType : s.Laid.front().SpreadType;
    // Only a type within the known range gets a caption; any other type leaves the caption empty.
    if (sheet.spreadType >= kFirstSpreadType && sheet.spreadType <= kLastSpreadType)
        sheet.spreadCaption = table_.SpreadCaption(sheet.spreadType);
    for (const LaidCard& c : s.Laid) {
        sheet.cards.push_back({c.Card, c.Place});
        // A single card laid by hand marks the whole sheet as manual.
        sheet.manual = sheet.manual || c.ByHand;
    }
    sheet.reading = s.ReadingHistory;
    // The spread saved before: what the user asked and noted goes with it.
    if (store_ && savedId_ != 0 && s.SpreadSerial == savedSerial_) {
        // A failed load leaves the question and notes empty.
        if (auto saved = store_->Load(savedId_)) {
            sheet.question = QString::fromStdString(saved->question);
            sheet.notes = QString::fromStdString(saved->notes);
        }
    }
    return sheet;
}

// Returns the open store if there is one. Otherwise it opens path_ and records the failure for the
// window's status line, clearing it on success.
journal::Result<std::shared_ptr<journal::Store>> JournalMenu::OpenStore(bool create) {
    if (store_) return store_;
    auto opened = journal::Store::Open(path_.toStdString(), create);
    openFailure_ = opened ? journal::Failure{} : opened.failure();
    if (!opened) return opened.failure();
    store_ = std::make_shared<journal::Store>(std::move(*opened));
    // Views read the journal again once the write that changed it is over,
    // and once for a burst of changes.
    store_->Listen([this] {
        // A burst of change notices queues a single timer. The zero-delay shot runs once control
        // returns to the event loop, so JournalChanged is emitted once, after the write that
        // caused it.
        if (changeQueued_) return;
        changeQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            changeQueued_ = false;
            emit JournalChanged();
        });
    });
    return store_;
}

std::shared_ptr<journal::Store> JournalMenu::Store(bool create) {
    auto opened = OpenStore(create);
    if (!opened) {
        // A missing journal is not reported, since callers show it as an empty journal. Other
        // faults go to the journal window if it exists, otherwise to the table window.
        if (opened.failure().kind != journal::Fault::NoJournal)
            ReportJournalFault(table_.Desktop(),
                               window_ ? static_cast<QWidget*>(window_) : table_.TableWindow(),
                               opened.failure());
        return nullptr;
    }
    return *opened;
}

// Opens the store, creating it if needed, and saves the entry; callers then read entry.id as the
// saved id. Success returns a Failure whose kind is None.
journal::Failure JournalMenu::WriteEntry(journal::Entry& entry) {
    auto store = OpenStore(true);
    if (!store) return store.failure();
    if (auto saved = (*store)->Save(entry); !saved) return saved.failure();
    return {};
}

// Lets the user pick or name a journal file and switches to it. Returns the new path, or an empty
// string when the dialog is cancelled or the program is ending.
QString JournalMenu::ChooseOtherJournal(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Другой файл дневника"));
    dialog.setObjectName(QStringLiteral("otherJournalDialog"));
    KeepWindowPlace(&dialog, dialog.objectName());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An existing journal is added to, never written over.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Save mode lets the user type a name that does not exist yet, which makes a new journal.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Дневник (*.sqlite)"), QStringLiteral("Все файлы (*)")});
    dialog.setDefaultSuffix(QStringLiteral("sqlite"));
    dialog.setDirectory(QDir::home());
    dialog.selectFile(QFileInfo(path_).fileName());
    new WindowKeys(&dialog, OnEscape::Close);
    // If the program began ending while the dialog was open, nothing is switched.
    if (dialog.exec() != QDialog::Accepted || table_.Ending() || dialog.selectedFiles().isEmpty())
        return {};
    // The journal window lets go of the old file first: its pending edits
    // and deletions belong there.
    if (window_) window_->LeaveJournal();
    // Dropping the store makes its next use open the new path.
    store_.reset();
    path_ = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    // Nothing on the table is in the new file.
    savedId_ = 0;
    savedSerial_ = 0;
    savedCards_ = 0;
    if (window_) window_->Refresh();
    return path_;
}

bool JournalMenu::SaveToJournal() {
    UpdateEnabled();
    // This repeats the menu's own check, because the shortcut fires while the menu is closed.
    if (!SaveItem->isEnabled()) return false;
    return SaveReading();
}

// Saves the table's reading through the save dialog and returns true only when the dialog is
// accepted.
bool JournalMenu::SaveReading() {
    ReadingSheet sheet = CurrentSheet();
    if (sheet.cards.empty()) return false;
    const std::uint32_t serial = table_.SpreadCommands().State().SpreadSerial;
    journal::Entry entry = EntryOf(sheet);
    // The same spread again: its entry grows, keeping its date, question and notes.
    const bool again = savedId_ != 0 && serial == savedSerial_;
    if (again) {
        if (auto store = Store(false)) {
            // If the old entry cannot be loaded, the reading is saved as a new entry.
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
    // Kept so that a switch to another journal made from inside the dialog can be noticed.
    const QString loadedFrom = path_;
    SaveDialog* shown = nullptr;
    auto save = [&](const QString& question, const QString& notes) {
        // Another file holds nothing of this one's: the reading goes in as new.
        if (path_ != loadedFrom) {
            entry.id = 0;
            entry.uid.clear();
        }
        entry.question = question.toStdString();
        entry.notes = notes.toStdString();
        // On success the saved markers are updated, so Unsaved becomes false. savedCards_ lets a
        // card drawn later make the spread unsaved again.
        const journal::Failure fault = WriteEntry(entry);
        if (fault.kind == journal::Fault::None) {
            savedSerial_ = serial;
            savedId_ = entry.id;
            savedCards_ = entry.cards.size();
            return QString();
        }
        // Any fault other than Stale is returned as text for the dialog to show.
        if (fault.kind != journal::Fault::Stale) return FaultText(fault);
        // The journal window wrote the entry meanwhile: its text is shown
        // here instead, and what was typed is one paste away.
        auto now = store_->Load(entry.id);
        if (!now) return FaultText(now.failure());
        const QString told = KeepTypedAfterStale({question, notes});
        entry.question = now->question;
        entry.notes = now->notes;
        // Taking the stored revision lets the next attempt write over the current text instead of
        // failing as stale again.
        entry.revision = now->revision;
        shown->SetTexts(QString::fromStdString(now->question), QString::fromStdString(now->notes));
        return told;
    };
    SaveDialog dialog(
        QString::fromStdString(entry.question), QString::fromStdString(entry.notes), entry.id != 0,
        save, [this](QWidget* parent) { return ChooseOtherJournal(parent); }, table_.TableWindow());
    // shown is set right after the dialog is built, before exec shows it.
    shown = &dialog;
    // A dialog closed without being accepted returns false.
    if (dialog.exec() != QDialog::Accepted) return false;
    table_.ShowStatus(QStringLiteral("Сохранено в дневник"));
    return true;
}

// Returns whether the program may quit. Edits in the journal window are flushed first; if they are
// kept and nothing on the table is unsaved, no question is asked.
bool JournalMenu::MayQuit() {
    if (table_.Ending()) return true;
    // Notes typed in the journal window go with the program unless they
    // could not be written; then the user is asked as for the spread.
    const auto editsKept = [this] { return !window_ || window_->FlushEdits(); };
    if (editsKept() && !Unsaved()) return true;
    MessageBoxRequest ask;
    ask.title = kAppTitle;
    ask.text = QStringLiteral("Сохранить расклад в дневник?");
    ask.informativeText =
        QStringLiteral("Карты на столе ещё не сохранены: без этого расклад уйдёт с программой.");
    ask.parent = table_.TableWindow();
    ask.objectName = QStringLiteral("quitQuestion");
    const SaveAnswer answer = AskSaveDiscardCancel(ask);
    // Ended while asking (a signal, the session's end): nothing more is done.
    if (table_.Ending()) return true;
    switch (answer) {
        case SaveAnswer::Save:
            // A save that failed or was cancelled keeps the program.
            return ((!Unsaved() || SaveReading()) && editsKept()) || table_.Ending();
        case SaveAnswer::Discard:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

// Writes the journal window's pending edits, if the window exists; the result is ignored.
void JournalMenu::KeepEdits() {
    if (window_) window_->FlushEdits();
}

void JournalMenu::OpenJournal() {
    UpdateEnabled();
    if (!JournalItem->isEnabled()) return;
    // The window is created once, kept afterwards, and its place is remembered under "journal".
    if (!window_) {
        window_ = new JournalWindow(this);
        KeepWindowPlace(window_, QStringLiteral("journal"));
    }
    window_->Refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// A spread counts as saved only while an entry exists for its serial with as many cards. If it was
// saved with 3 cards and a fourth is drawn, 4 != 3, so it is unsaved again. An empty table is
// never unsaved.
bool JournalMenu::Unsaved() const {
    const SpreadState& s = table_.SpreadCommands().State();
    if (s.Laid.empty()) return false;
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
        ask.parent = table_.TableWindow();
        ask.objectName = QStringLiteral("discardReading");
        if (!AskYesNo(ask)) return;
    }
    // Indexed by spread code, so the slots below kFirstSpreadType stay empty.
    std::array<QString, kLastSpreadType + 1> captions;
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        captions.at(static_cast<std::size_t>(code)) = table_.SpreadCaption(code);
    // «Записать» lays the spread on the table, as a draw would lay it, and
    // stores it with the day, question and notes chosen; the table keeps it
    // when storing fails, to be saved from there.
    std::pair<int, std::vector<int>> laid;
    auto record = [this, &laid](const ManualSpreadDialog& d) -> QString {
        // Lays cards only when the dialog's choice differs from what was laid last, so retrying
        // after a failed store does not lay them again.
        if (laid != std::pair(d.SpreadType(), d.Cards())) {
            table_.RecordSpread(d.SpreadType(), d.Cards());
            laid = {d.SpreadType(), d.Cards()};
        }
        ReadingSheet sheet = CurrentSheet();
        if (sheet.cards.empty()) return QStringLiteral("Карты не легли на стол.");
        // Uses the chosen day with the current time of day.
        sheet.when = QDateTime(d.Day(), QTime::currentTime());
        sheet.question = d.Question();
        sheet.notes = d.Notes();
        journal::Entry entry = EntryOf(sheet);
        const journal::Failure fault = WriteEntry(entry);
        if (fault.kind != journal::Fault::None) return FaultText(fault);
        // The serial is read after laying, because laying starts a new spread.
        savedSerial_ = table_.SpreadCommands().State().SpreadSerial;
        savedId_ = entry.id;
        savedCards_ = entry.cards.size();
        return {};
    };
    ManualSpreadDialog dialog(captions, table_.SpreadCommands().State().SpreadType, record,
                              table_.TableWindow());
    if (dialog.exec() != QDialog::Accepted) return;
    table_.ShowStatus(QStringLiteral("Сохранено в дневник"));
}

void JournalMenu::PrintReading() {
    UpdateEnabled();
    if (!PrintItem->isEnabled()) return;
    // Printing and exporting use the current sheet, which carries the saved question and notes
    // when this spread was saved.
    const auto doc = ReadingDocument(CurrentSheet());
    PrintWithPreview(table_.Desktop(), *doc, table_.TableWindow());
}

void JournalMenu::ExportReading() {
    UpdateEnabled();
    if (!ExportItem->isEnabled()) return;
    const ReadingSheet sheet = CurrentSheet();
    const auto doc = ReadingDocument(sheet);
    // The suggested file name holds the sheet's time, with dashes in place of colons.
    ExportWithDialog(
        table_.Desktop(), *doc,
        QStringLiteral("Расклад %1").arg(sheet.when.toString(QStringLiteral("yyyy-MM-dd HH-mm"))),
        table_.TableWindow());
}

}  // namespace ovlanta
