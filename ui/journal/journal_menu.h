#pragma once
// The journal's items in the menu «Расклад»: save the reading, open the
// journal, record a spread laid by hand, print and export. The journal file
// is opened only when one of them needs it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "journal/journal.h"
#include "ui/journal/journal_window.h"
#include "ui/reading/reading_sheet.h"
#include "ui/reading/reading_table.h"

class QAction;
class QMenu;

namespace ovlanta {

class JournalMenu : public QObject, public ReadingKeeper {
    Q_OBJECT

  public:
    // Puts the items, between separators, into menu in front of `before`.
    JournalMenu(ReadingTable& table, QMenu* menu, QAction* before);
    ~JournalMenu() override;

    // Greys what makes no sense now: everything while shuffling, and saving,
    // printing or exporting while no card is on the table.
    void UpdateEnabled();
    // The reading on the table.
    ReadingSheet CurrentSheet() const;
    // The journal, opened (and with create, made) on first use; null after a
    // failure, which has been reported.
    std::shared_ptr<journal::Store> Store(bool create);
    // Why the journal did not open at the last try (Fault::None once it has).
    const journal::Failure& OpenFailure() const { return openFailure_; }
    JournalWindow* Window() const { return window_; }
    ReadingTable& Table() { return table_; }
    DesktopServices& Desktop() { return table_.Desktop(); }
    void CommandDone() override { UpdateEnabled(); }
    // The journal file this run uses: the data folder's, until the user
    // picks another while saving.
    const QString& JournalFile() const { return path_; }

    // Cards on the table that the journal does not hold as they lie now.
    bool Unsaved() const;
    // «Сохранить в дневник…»: true once the reading is in the journal.
    bool SaveToJournal();
    // Before the program ends on the user's word: an unsaved reading is
    // saved, let go or kept with the program, as the user answers. True
    // when the program may end (also when it is ending meanwhile anyway).
    bool MayQuit() override;
    // Writes what the journal window holds unwritten (an edit in its pause).
    void KeepEdits() override;
    OwnCardNote CardNote(int card) override;
    OwnCardNote KeepCardNote(int card, qint64 revision, const QString& text) override;

  signals:
    // The journal changed, in any window: every view of it reads it again.
    void JournalChanged();

  public:
    QAction* SaveItem = nullptr;
    QAction* JournalItem = nullptr;
    QAction* ManualItem = nullptr;
    QAction* PrintItem = nullptr;
    QAction* ExportItem = nullptr;
    QAction* DayCardItem = nullptr;

  private:
    // The save dialog for the reading on the table, shuffling or not.
    bool SaveReading();
    void OpenJournal();
    void RecordSpread();
    void PrintReading();
    void ExportReading();
    // «Карта дня»: today's card, drawn and kept at the first call of the
    // day, shown again at every later one.
    void CardOfTheDay();
    // Says in a box why the card of the day was not drawn.
    void DayCardRefused(const journal::Failure& failure);
    // The journal opened (or made) without a box: the failure is returned.
    journal::Result<std::shared_ptr<journal::Store>> OpenStore(bool create);
    // The one write of a save: the failure (kind None once the entry is in
    // the journal and has its id).
    journal::Failure WriteEntry(journal::Entry& entry);
    // A file dialog for a new or existing journal, used from then on; its
    // path, or empty when none was chosen.
    QString ChooseOtherJournal(QWidget* parent);

    ReadingTable& table_;
    QString path_;
    std::shared_ptr<journal::Store> store_;
    bool changeQueued_ = false;
    journal::Failure openFailure_;
    // The spread last saved and its entry: saving it again updates that entry.
    std::uint32_t savedSerial_ = 0;
    std::int64_t savedId_ = 0;
    // How many cards lay when it was saved: more draws since are unsaved.
    std::size_t savedCards_ = 0;
    QPointer<JournalWindow> window_;
};

// The card of the day's entry for card on the local date of `when`, with
// its meaning for spreadType as a draw of that type would read it.
journal::Entry DayCardEntry(int card, const QDateTime& when, int spreadType);

// The entry a sheet makes, and back.
journal::Entry EntryOf(const ReadingSheet& sheet);
ReadingSheet SheetOf(const journal::Entry& entry);

}  // namespace ovlanta
