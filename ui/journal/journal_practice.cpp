// The practice the main window reaches through the journal: «Карта дня»,
// one card a calendar day drawn with the usual shuffle and kept in the
// journal at once, so that the evening can look back on it; and the
// reader's own notes on each card, shown in the card window.
#include <QAction>
#include <QDate>
#include <QTimeZone>

#include "deckformat/card_files.h"
#include "engine/card_meanings.h"
#include "engine/reading.h"
#include "engine/shuffle.h"
#include "engine/spread.h"
#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_menu.h"
#include "ui/kit/app_info.h"
#include "ui/kit/card_name.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/message_box.h"

namespace ovlanta {

journal::Entry DayCardEntry(int card, const QDateTime& when, int spreadType) {
    ReadingSheet sheet;
    sheet.when = when;
    sheet.spreadType = spreadType;
    sheet.spreadCaption = QStringLiteral("Карта дня");
    sheet.cards.push_back({card, 1});
    // The meaning a draw of the table's type would have put in the reading.
    for (const CardMeaning& meaning : CardMeanings(card, kTextPrefix)) {
        if (meaning.spreadType == spreadType && meaning.lines)
            sheet.reading = BuildEntry(spreadType, 1, *meaning.lines);
    }
    journal::Entry entry = EntryOf(sheet);
    entry.day = when.date().toString(Qt::ISODate).toStdString();
    return entry;
}

void JournalMenu::DayCardRefused(const journal::Failure& failure) {
    MessageBoxRequest box;
    box.title = kAppTitle;
    box.text = QStringLiteral("Карта дня не вытянута: её некуда записать.");
    box.informativeText = FaultText(failure);
    box.icon = QMessageBox::Warning;
    box.parent = table_.TableWindow();
    box.modal = true;
    box.objectName = QStringLiteral("dayCardFault");
    table_.Desktop().ShowMessage(box);
}

void JournalMenu::CardOfTheDay() {
    // The local date: the day turns at the reader's midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const std::string today = now.date().toString(Qt::ISODate).toStdString();
    auto opened = OpenStore(true);
    if (!opened) {
        DayCardRefused(opened.failure());
        return;
    }
    journal::Store& store = **opened;
    journal::Result<journal::Entry> held = store.DayCard(today);
    if (!held && held.failure().kind != journal::Fault::NoEntry) {
        DayCardRefused(held.failure());
        return;
    }
    if (!held && store.ReadOnly()) {
        // Nothing is drawn that could not be kept: the day would get a second card.
        DayCardRefused({store.WhyReadOnly(), store.Path(), {}});
        return;
    }
    journal::Entry entry;
    bool drawn = false;
    if (held) {
        entry = std::move(*held);
    } else {
        const SpreadState& state = table_.SpreadCommands().State();
        const int type = state.SpreadType >= kFirstSpreadType && state.SpreadType <= kLastSpreadType
                             ? state.SpreadType
                             : kLastSpreadType;
        entry = DayCardEntry(DrawSingleCard(), now, type);
        const journal::Status saved = store.SaveDayCard(entry);
        // DayTaken: another copy of the program drew today's card first; it is the day's.
        if (!saved && saved.failure().kind != journal::Fault::DayTaken) {
            DayCardRefused(saved.failure());
            return;
        }
        drawn = saved.ok();
    }
    if (entry.cards.empty()) return;
    const int card = entry.cards.front().card;
    table_.ShowCardWindow(card);
    table_.ShowStatus(
        (drawn ? QStringLiteral("Карта дня: %1") : QStringLiteral("Карта дня уже вытянута: %1"))
            .arg(CardNameText(card)));
}

OwnCardNote JournalMenu::CardNote(int card) {
    OwnCardNote note;
    auto store = OpenStore(false);
    // No journal yet: the first note makes it.
    if (!store) {
        if (store.failure().kind != journal::Fault::NoJournal) {
            note.problem = FaultText(store.failure());
            note.writable = false;
        }
        return note;
    }
    note.writable = !(*store)->ReadOnly();
    auto held = (*store)->LoadCardNote(card);
    if (!held) {
        note.problem = FaultText(held.failure());
        return note;
    }
    note.text = QString::fromStdString(held->text);
    note.revision = held->revision;
    return note;
}

OwnCardNote JournalMenu::KeepCardNote(int card, qint64 revision, const QString& text) {
    auto store = OpenStore(true);
    if (!store) {
        OwnCardNote refused{text, revision, false, FaultText(store.failure())};
        return refused;
    }
    auto kept = (*store)->SetCardNote(card, revision, text.toStdString());
    if (kept) return {text, *kept, true, {}};
    if (kept.failure().kind != journal::Fault::Stale)
        return {text, revision, true, FaultText(kept.failure())};
    // Written meanwhile in another window or program: its text is shown,
    // the typed one is a paste away.
    OwnCardNote now = CardNote(card);
    now.problem = KeepTypedAfterStale({text});
    return now;
}

}  // namespace ovlanta
