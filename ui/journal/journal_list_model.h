#pragma once
// The journal's entries as the list shows them: date, type, question, cards.
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

#include "journal/journal.h"

namespace ovlanta {

class JournalListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // Rows offset .. offset + count - 1 of the list, as the journal has them now.
    using FetchRows = std::function<std::vector<journal::Summary>(int offset, int count)>;

    using QAbstractTableModel::QAbstractTableModel;
    // The list's first rows; the others, up to total, come from fetch as the
    // view scrolls to them, so a search over thousands of entries shows its
    // first screen at once.
    void SetEntries(std::vector<journal::Summary> first, std::int64_t total = -1,
                    FetchRows fetch = {});
    const std::vector<journal::Summary>& Entries() const { return entries_; }
    std::int64_t Total() const { return total_; }
    // Loads rows until row is among them (or the list ends).
    void FetchUpTo(std::int64_t row);
    // News of a command for a screen reader, on the row of entry id (its
    // description) until the list is set again or the row is left.
    void SetNews(std::int64_t id, const QString& news);
    // The row of the entry shows it as it now is.
    void UpdateRow(const journal::Entry& entry);

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<journal::Summary> entries_;
    std::int64_t total_ = 0;
    FetchRows fetch_;
    std::int64_t newsId_ = 0;
    QString news_;
};

// "Маг, Луна, Шут": the cards by name in their order.
QString CardNames(const std::vector<int>& cards);

}  // namespace ovlanta
