#pragma once
// A table of records picked by whole rows, heard as a list of rows. A screen
// reader reads a table's row cell by cell (Orca does whenever the row
// changes); a record is one thing, so here each row is one item, named by
// its first cell's Qt::AccessibleTextRole (its cells' texts when that is
// empty) and described by its Qt::AccessibleDescriptionRole.
#include <QAccessible>
#include <QHash>
#include <QTableView>

namespace ovlanta {

class RowTable : public QTableView {
    Q_OBJECT

  public:
    explicit RowTable(QWidget* parent = nullptr);
    ~RowTable() override;
    void setModel(QAbstractItemModel* model) override;

    // The accessible item of row, made on the first asking; null past the rows.
    QAccessibleInterface* RowItem(int row) const;
    // Tells a screen reader that row's description changed.
    void TellDescriptionChanged(int row);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

  private:
    // The items of rows from first on stand for rows gone or moved.
    void ForgetRowItems(int first = 0);

    mutable QHash<int, QAccessible::Id> rowItems_;
};

}  // namespace ovlanta
