/*
 * Holds the journal list's rows for a Qt table view and loads them in pages. SetEntries resets the
 * model with the first rows, a total count and a fetch callback. As the view scrolls, it calls
 * canFetchMore and fetchMore, and each call asks the callback for up to kFetchRows rows after
 * those already held. FetchUpTo drives the same paging up to a given row, and UpdateRow rewrites
 * one loaded entry's shown fields after an edit. data maps each entry to seven columns, plus its
 * id, a whole-row accessible text and the news string set by SetNews.
 */
#include "ui/journal/journal_list_model.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <iterator>

#include "deckformat/card_files.h"
#include "ui/journal/practice_fields.h"
#include "ui/kit/card_name.h"

namespace ovlanta {

// Joins the card names with a comma and a space, in the order given; an empty list gives an empty
// string.
QString CardNames(const std::vector<int>& cards) {
    QStringList names;
    for (int card : cards) names << CardNameText(card);
    return names.join(QStringLiteral(", "));
}

namespace {
// Rows loaded at a time as the view scrolls: a few screens.
constexpr int kFetchRows = 200;
}  // namespace

// A total below the number of rows given, such as the default -1, is raised to that number. So
// with 120 first rows and a total of -1, canFetchMore stays false and the list is just those rows.
// The news is dropped with the old rows.
void JournalListModel::SetEntries(std::vector<journal::Summary> first, std::int64_t total,
                                  FetchRows fetch) {
    beginResetModel();
    newsId_ = 0;
    entries_ = std::move(first);
    total_ = std::max<std::int64_t>(total, static_cast<std::int64_t>(entries_.size()));
    fetch_ = std::move(fetch);
    endResetModel();
}

bool JournalListModel::canFetchMore(const QModelIndex& parent) const {
    // Only the table's top level has rows to fetch, and only while a callback is set and fewer
    // rows are held than were counted.
    return !parent.isValid() && fetch_ && static_cast<std::int64_t>(entries_.size()) < total_;
}

void JournalListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int have = static_cast<int>(entries_.size());
    // Never asks past the counted end: with a total of 450 and 400 rows held, want is min(200, 50)
    // = 50.
    const int want = static_cast<int>(std::min<std::int64_t>(kFetchRows, total_ - have));
    std::vector<journal::Summary> more = fetch_(have, want);
    if (more.empty()) {
        // The journal answers with fewer rows than it counted (changed by
        // another program, or a read failed): the list ends here.
        total_ = have;
        return;
    }
    // A callback that returns more than was asked is cut to want, so the inserted range matches
    // the total and what beginInsertRows announces.
    if (static_cast<int>(more.size()) > want) more.resize(static_cast<std::size_t>(want));
    // Rows are appended after those held: with have = 400 and 50 new rows, the range is 400..449.
    beginInsertRows({}, have, have + static_cast<int>(more.size()) - 1);
    entries_.insert(entries_.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    endInsertRows();
}

// Each pass either adds rows or, on an empty answer, lowers total_ to the rows held, so the loop
// ends. A negative row loads nothing.
void JournalListModel::FetchUpTo(std::int64_t row) {
    while (static_cast<std::int64_t>(entries_.size()) <= row && canFetchMore({})) fetchMore({});
}

// Finds the entry by id among the loaded rows only, so a row not loaded yet is not touched. Only
// question, querent, tags and outcome are copied, and every column of that row is announced as
// changed.
void JournalListModel::UpdateRow(const journal::Entry& entry) {
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        journal::Summary& s = entries_[row];
        if (s.id != entry.id) continue;
        s.question = entry.question;
        s.querent = entry.querent;
        s.tags = entry.tags;
        s.outcome = entry.outcome;
        emit dataChanged(index(static_cast<int>(row), 0),
                         index(static_cast<int>(row), columnCount() - 1));
    }
}

// Emits no dataChanged signal. data reports the news under AccessibleDescriptionRole only for the
// row whose id equals newsId_.
void JournalListModel::SetNews(std::int64_t id, const QString& news) {
    newsId_ = id;
    news_ = news;
}

int JournalListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int JournalListModel::columnCount(const QModelIndex& parent) const {
    // Seven columns, matching the cases in data and headerData.
    return parent.isValid() ? 0 : 7;
}

QVariant JournalListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const journal::Summary& e = entries_.at(static_cast<std::size_t>(index.row()));
    // UserRole carries the entry id, which OpenSelected reads to load the entry.
    if (role == Qt::UserRole) return QVariant::fromValue<qlonglong>(e.id);
    if (role == Qt::AccessibleDescriptionRole) return e.id == newsId_ ? news_ : QString();
    if (role == Qt::AccessibleTextRole) {
        // A screen reader hears the list row by row (RowTable): the row's
        // text whole, said once.
        QStringList row;
        // Built from each column's display text, skipping empty ones, so a row without tags or an
        // outcome reads without empty commas.
        for (int column = 0; column < columnCount(); ++column) {
            const QString text = data(index.siblingAtColumn(column), Qt::DisplayRole).toString();
            if (!text.isEmpty()) row << text;
        }
        return row.join(QStringLiteral(", "));
    }
    // The tooltip gives the same text as the cell, so a cut-off question can be read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case 0:
            // Shown in the fixed offset saved with the entry, not in the viewer's zone: an offset
            // of 180 minutes becomes a zone of 10800 seconds.
            return QDateTime::fromSecsSinceEpoch(e.createdUnix, QTimeZone(e.utcOffsetMinutes * 60))
                .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        case 1:
            return QString::fromStdString(e.spreadCaption) +
                   (e.manual ? QStringLiteral(" (вручную)") : QString());
        case 2:
            return QString::fromStdString(e.question);
        case 3:
            return CardNames(e.cards);
        case 4:
            return QuerentText(e.querent);
        case 5: {
            QStringList tags;
            for (const std::string& tag : e.tags) tags << QString::fromStdString(tag);
            return tags.join(QStringLiteral(", "));
        }
        case 6:
            // Only an outcome known is worth a word in the list.
            return e.outcome == journal::Outcome::Unknown ? QString() : OutcomeText(e.outcome);
        default:
            return {};
    }
}

QVariant JournalListModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
        case 4:
            return QStringLiteral("Для кого");
        case 5:
            return QStringLiteral("Метки");
        case 6:
            return QStringLiteral("Сбылось?");
        default:
            return {};
    }
}

}  // namespace ovlanta
