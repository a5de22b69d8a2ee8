/*
 * Holds the journal summaries and shows them as a flat four-column table: date, spread caption
 * (marked when laid by hand), question and card names. SetEntries replaces the whole list under a
 * model reset, while SetQuestion changes only the question cells of matching rows and emits
 * dataChanged for them, so views keep their rows. Qt::UserRole gives each row's entry id in any
 * column, so a caller can map a row back to its entry.
 */
#include "ui/journal_list_model.h"

#include <QDateTime>
#include <QTimeZone>

#include "deckformat/card_files.h"

namespace ovlanta {

// Each card's name comes from CardName as UTF-8 bytes and is joined with ", ". An empty list gives
// an empty string.
QString CardNames(const std::vector<int>& cards) {
    QStringList names;
    for (int card : cards) {
        const auto name = CardName(card);
        names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    return names.join(QStringLiteral(", "));
}

void JournalListModel::SetEntries(std::vector<journal::Summary> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

// Every row with the id is updated, not just the first. Column 2 is the question column in data(),
// so only that cell is signalled.
void JournalListModel::SetQuestion(std::int64_t id, const std::string& question) {
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        if (entries_[row].id != id) continue;
        entries_[row].question = question;
        const QModelIndex cell = index(static_cast<int>(row), 2);
        emit dataChanged(cell, cell);
    }
}

int JournalListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level, which this flat table does not have, so it gets no rows;
    // columnCount does the same.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int JournalListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant JournalListModel::data(const QModelIndex& index, int role) const {
    // Rows past the vector's end give an empty value instead of reaching entries_.at().
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const journal::Summary& e = entries_.at(static_cast<std::size_t>(index.row()));
    if (role == Qt::UserRole) return QVariant::fromValue<qlonglong>(e.id);
    // The same text serves display, tooltip and accessible text, so a screen reader speaks what is
    // shown. Other roles get nothing.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
        case 0:
            // The time is shown at the offset saved with the entry, not the machine's zone. For
            // example, utcOffsetMinutes 180 gives QTimeZone(10800), so the entry shows the UTC+3
            // time it was made at.
            return QDateTime::fromSecsSinceEpoch(e.createdUnix, QTimeZone(e.utcOffsetMinutes * 60))
                .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        case 1:
            return QString::fromStdString(e.spreadCaption) +
                   (e.manual ? QStringLiteral(" (вручную)") : QString());
        case 2:
            return QString::fromStdString(e.question);
        case 3:
            return CardNames(e.cards);
        default:
            return {};
    }
}

QVariant JournalListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal display headers have text; row headers and other roles are empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0:
            return QStringLiteral("Дата");
        case 1:
            return QStringLiteral("Тип");
        case 2:
            return QStringLiteral("Вопрос");
        case 3:
            return QStringLiteral("Карты");
        default:
            return {};
    }
}

}  // namespace ovlanta
