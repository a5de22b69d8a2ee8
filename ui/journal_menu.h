#pragma once
// The journal's items in the menu «Расклад»: save the reading, open the
// journal, record a spread laid by hand, print and export. The journal file
// is opened only when one of them needs it.
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "journal/journal.h"
#include "ui/journal_window.h"
#include "ui/reading_sheet.h"

class QAction;
class QMenu;

namespace ovlanta {

class Tmainw;

class JournalMenu : public QObject {
    Q_OBJECT

  public:
    // Puts the items, between separators, into menu in front of `before`.
    JournalMenu(Tmainw* window, QMenu* menu, QAction* before);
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

  signals:
    // The journal changed, in any window: every view of it reads it again.
    void JournalChanged();

  public:
    QAction* SaveItem = nullptr;
    QAction* JournalItem = nullptr;
    QAction* ManualItem = nullptr;
    QAction* PrintItem = nullptr;
    QAction* ExportItem = nullptr;

  private:
    void SaveToJournal();
    void OpenJournal();
    void RecordSpread();
    void PrintReading();
    void ExportReading();
    // Cards on the table that the journal does not hold as they lie now.
    bool Unsaved() const;

    Tmainw* w_;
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

// The entry a sheet makes, and back.
journal::Entry EntryOf(const ReadingSheet& sheet);
ReadingSheet SheetOf(const journal::Entry& entry);

}  // namespace ovlanta
