#pragma once
// The journal's entries as the list shows them: date, type, question, cards.
#include <QAbstractTableModel>
#include <vector>

#include "journal/journal.h"

namespace ovlanta {

class JournalListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetEntries(std::vector<journal::Summary> entries);
    const std::vector<journal::Summary>& Entries() const { return entries_; }
    void SetQuestion(std::int64_t id, const std::string& question);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<journal::Summary> entries_;
};

// "Маг, Луна, Шут": the cards by name in their order.
QString CardNames(const std::vector<int>& cards);

}  // namespace ovlanta
