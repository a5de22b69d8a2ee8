#pragma once
// «Дневник»: the saved readings, newest first, with search as you type,
// filters by spread type, card and dates, the entry opened beside the list,
// delete with undo while the window is open, a chart of the cards, printing,
// export and the backup of the whole journal.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "journal/journal.h"
#include "ui/journal/practice_fields.h"

class QCheckBox;
class QDate;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace ovlanta {

class Announcer;
class BackupRun;
class CardChart;
class JournalEntryView;
class JournalListModel;
class JournalMenu;
class RowTable;
class StatsWindow;

class JournalWindow : public QWidget {
    Q_OBJECT

  public:
    explicit JournalWindow(JournalMenu* menu);
    ~JournalWindow() override;

    // Reads the list again under the current filter.
    void Refresh();
    // The journal changed (in this window or another): the list and the
    // opened entry show it.
    void JournalChanged();
    journal::Filter CurrentFilter() const;
    // Writes an edit of the opened entry still waiting for its pause; false
    // when it could not be kept.
    bool FlushEdits();
    // The program uses another journal file from now on: edits and
    // deletions go to the old one, and the window lets go of it.
    void LeaveJournal();
    // Lists the entries of one day (of one spread type, 0: any), as chosen
    // in «Статистика».
    void ShowDay(const QDate& day, int spreadType);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Rows listed at once; more come as the list scrolls.
    static constexpr int kFirstRows = 100;
    // Readings older than this many days without an outcome await it.
    static constexpr int kOutcomeDueDays = 7;
    void BuildFilters(QWidget* bar);
    void CountCardsIfShown();
    void BuildPracticeFilters(QWidget* bar, QVBoxLayout* rows);
    // The names and tags the filters and the entry offer, from the journal.
    void FillPracticeFilters(const QStringList& querents, const QStringList& tags);
    void LoadSuggestions();
    // Some filter narrows the list.
    bool Filtered() const;
    void OpenSelected();
    void DeleteSelected();
    void UndoDelete();
    void PrintEntry();
    void ExportEntry();
    void ExportBackup();
    void ImportBackup();
    // Cancels a backup under way and waits for its thread.
    void StopBackup();
    // Removes the deleted entries from the file.
    void Purge();
    journal::Result<std::int64_t> Write(std::int64_t revision, EntryField field,
                                        const journal::Entry& edited);
    // Greys what a journal that cannot be written cannot do, and says why.
    void ShowWritable();
    // What a command did, beside the count and to a screen reader.
    void Tell(const QString& news);

    JournalMenu* menu_;
    std::shared_ptr<journal::Store> store_;
    JournalListModel* model_ = nullptr;
    RowTable* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* card_ = nullptr;
    QCheckBox* dated_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QCheckBox* open_ = nullptr;
    QComboBox* querentFilter_ = nullptr;
    QComboBox* tagFilter_ = nullptr;
    QCheckBox* dayCards_ = nullptr;
    // Names or tags changed since the lists offering them were made.
    bool suggestionsStale_ = true;
    QLabel* status_ = nullptr;
    QLabel* nothingFound_ = nullptr;  // over the list while a filter finds nothing
    QTabWidget* tabs_ = nullptr;
    JournalEntryView* entry_ = nullptr;
    CardChart* chart_ = nullptr;
    journal::Filter chartFilter_;  // what the chart counts once it is shown
    bool chartStale_ = true;
    QPushButton* remove_ = nullptr;
    QPushButton* restore_ = nullptr;
    // This window made the change the journal is about to tell of, and
    // already shows it: rereading a long list after every pause in typing
    // would hold the window.
    bool shownOwnChange_ = false;
    BackupRun* backup_ = nullptr;  // a child while one runs
    Announcer* announcer_ = nullptr;
    QPointer<StatsWindow> stats_;  // while open
};

}  // namespace ovlanta
