#pragma once
// «Дневник»: the saved readings, newest first, with search as you type,
// filters by spread type, card and dates, the entry opened beside the list,
// delete with undo while the window is open, a chart of the cards, printing,
// export and the backup of the whole journal.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "journal/journal.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace ovlanta {

class BackupRun;
class CardChart;
class JournalEntryView;
class JournalListModel;
class JournalMenu;

class JournalWindow : public QWidget {
    Q_OBJECT

  public:
    explicit JournalWindow(JournalMenu* menu);
    ~JournalWindow() override;

    // Reads the list again under the current filter.
    void Refresh();
    journal::Filter CurrentFilter() const;
    // Entries deleted but kept for undo until the window closes.
    const std::vector<std::vector<std::int64_t>>& PendingDeletes() const { return deleted_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Rows listed at once; more come as the list scrolls.
    static constexpr int kFirstRows = 100;
    void BuildFilters(QWidget* bar);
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
    bool Write(std::int64_t id, bool notes, const std::string& text);

    JournalMenu* menu_;
    std::shared_ptr<journal::Store> store_;
    JournalListModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* card_ = nullptr;
    QCheckBox* dated_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QLabel* status_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    JournalEntryView* entry_ = nullptr;
    CardChart* chart_ = nullptr;
    std::vector<std::vector<std::int64_t>> deleted_;
    BackupRun* backup_ = nullptr;  // a child while one runs
};

}  // namespace ovlanta
