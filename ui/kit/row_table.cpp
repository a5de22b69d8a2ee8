/*
 * Makes a RowTable heard as a list whose items are its rows. A factory, installed by the first
 * table built, answers every RowTable with a RowListAccessible. That list hands out one
 * RowAccessible per row through RowTable::RowItem, which registers each item with Qt and keeps its
 * id in rowItems_ by row number. Since an item stands only for a row number, setModel ties the
 * model's row signals to ForgetRowItems. The focus and selection overrides send events that name a
 * row as the list's child index.
 */
#include "ui/kit/row_table.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

namespace ovlanta {
namespace {

// A row, as one item of the list.
class RowAccessible : public QAccessibleInterface {
  public:
    // Only the row number is kept, so the item is right only while the rows before it stay put;
    // ForgetRowItems deletes it otherwise.
    RowAccessible(RowTable* view, int row) : view_(view), row_(row) {}
    int Row() const { return row_; }
    const RowTable* View() const { return view_; }

    // The QPointer goes null when the table is destroyed; a negative row is not checked here, as
    // RowItem never makes one.
    bool isValid() const override {
        return view_ && view_->model() && row_ < view_->model()->rowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // For example, an empty accessible text and cells "Ace", "" and "12" give the name "Ace, 12".
    // Every text kind but Name and Description is empty.
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const QModelIndex first = view_->model()->index(row_, 0);
        if (t == QAccessible::Description)
            return first.data(Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name) return {};
        QString name = first.data(Qt::AccessibleTextRole).toString();
        if (!name.isEmpty()) return name;
        QStringList cells;
        for (int column = 0; column < view_->model()->columnCount(); ++column) {
            const QString cell = first.siblingAtColumn(column).data().toString();
            if (!cell.isEmpty()) cells << cell;
        }
        return cells.join(QStringLiteral(", "));
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The row's band spans the whole viewport width at the row's viewport position, moved into
    // screen coordinates.
    QRect rect() const override {
        if (!isValid()) return {};
        const QWidget* port = view_->viewport();
        const QRect row(0, view_->rowViewportPosition(row_), port->width(), view_->rowHeight(row_));
        return row.translated(port->mapToGlobal(QPoint()));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        // The empty index as parent means rows of the model's top level.
        s.selected = view_->selectionModel() && view_->selectionModel()->isRowSelected(row_, {});
        s.focused = view_->hasFocus() && view_->currentIndex().row() == row_;
        const QWidget* port = view_->viewport();
        const QRect row(0, view_->rowViewportPosition(row_), port->width(), view_->rowHeight(row_));
        // A row scrolled out of the viewport does not meet its rect and so is offscreen.
        s.offscreen = !port->rect().intersects(row);
        s.invisible = !view_->isVisible();
        return s;
    }

  private:
    QPointer<RowTable> view_;
    int row_;
};

// The table, as a list of its rows.
class RowListAccessible : public QAccessibleWidget {
  public:
    explicit RowListAccessible(RowTable* view) : QAccessibleWidget(view, QAccessible::List) {}

    // One child per model row, and none while there is no model.
    int childCount() const override { return View()->model() ? View()->model()->rowCount() : 0; }
    QAccessibleInterface* child(int index) const override { return View()->RowItem(index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* item = dynamic_cast<const RowAccessible*>(child);
        // Only items made for this very table give their row; any other interface gives -1.
        return item && item->View() == View() ? item->Row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // x and y are screen coordinates; a point outside the viewport (a header, a scroll bar)
        // has no row, and below the last row rowAt gives -1, for which RowItem returns null.
        const QPoint at = View()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!View()->viewport()->rect().contains(at)) return nullptr;
        return View()->RowItem(View()->rowAt(at.y()));
    }
    QAccessibleInterface* focusChild() const override {
        // There is a focused row only while the table itself holds the keyboard focus.
        if (!View()->hasFocus() || !View()->currentIndex().isValid()) return nullptr;
        return View()->RowItem(View()->currentIndex().row());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const auto mode = View()->selectionMode();
        s.multiSelectable = mode == QAbstractItemView::MultiSelection;
        s.extSelectable = mode == QAbstractItemView::ExtendedSelection;
        return s;
    }

  private:
    // The cast holds because RowListFactory makes this list only for a RowTable.
    RowTable* View() const { return static_cast<RowTable*>(widget()); }
};

QAccessibleInterface* RowListFactory(const QString&, QObject* object) {
    // Any other object gets null, so this factory leaves it alone.
    if (auto* view = qobject_cast<RowTable*>(object)) return new RowListAccessible(view);
    return nullptr;
}

}  // namespace

RowTable::RowTable(QWidget* parent) : QTableView(parent) {
    // The function-local static runs the installation once per process, on the first RowTable
    // built.
    static const bool installed = (QAccessible::installFactory(RowListFactory), true);
    (void)installed;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are what the user moves through; Tab goes on to the next control,
    // not cell by cell along a row that stays selected.
    setTabKeyNavigation(false);
}

RowTable::~RowTable() {
    // The row items live in Qt's registry, not in the table, so they are deleted with it.
    ForgetRowItems();
}

void RowTable::setModel(QAbstractItemModel* model) {
    // The old model's signals to this table are cut, and its items go because they name the old
    // model's rows.
    if (this->model()) this->model()->disconnect(this);
    ForgetRowItems();
    QTableView::setModel(model);
    if (!model) return;
    // Rows added or taken away move the rows after them.
    const auto from = [this](const QModelIndex&, int first) { ForgetRowItems(first); };
    connect(model, &QAbstractItemModel::rowsInserted, this, from);
    connect(model, &QAbstractItemModel::rowsRemoved, this, from);
    const auto all = [this] { ForgetRowItems(); };
    connect(model, &QAbstractItemModel::modelReset, this, all);
    connect(model, &QAbstractItemModel::rowsMoved, this, all);
    connect(model, &QAbstractItemModel::layoutChanged, this, all);
}

QAccessibleInterface* RowTable::RowItem(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount()) return nullptr;
    // A cached id is reused only while Qt still has an interface for it; otherwise a new item is
    // made and registered, Qt's registry owning it and rowItems_ keeping its id for
    // ForgetRowItems.
    if (const auto known = rowItems_.constFind(row); known != rowItems_.cend())
        if (QAccessibleInterface* item = QAccessible::accessibleInterface(*known)) return item;
    auto* item = new RowAccessible(const_cast<RowTable*>(this), row);
    rowItems_.insert(row, QAccessible::registerAccessibleInterface(item));
    return item;
}

// The whole hash is walked, erasing each entry whose key is at least first; the default 0 forgets
// every item.
void RowTable::ForgetRowItems(int first) {
    for (auto item = rowItems_.begin(); item != rowItems_.end();) {
        if (item.key() < first) {
            ++item;
            continue;
        }
        QAccessible::deleteAccessibleInterface(item.value());
        item = rowItems_.erase(item);
    }
}

void RowTable::TellDescriptionChanged(int row) {
    // Nothing is sent when no accessibility client is active or the row is past the rows; RowItem
    // also makes the item, so the child named exists.
    if (!QAccessible::isActive() || !RowItem(row)) return;
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    // The child is the row number, matching RowListAccessible's child indices.
    changed.setChild(row);
    QAccessible::updateAccessibility(&changed);
}

// QTableView's own events name cells by their place in its table; these
// name rows.
void RowTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // QAbstractItemView's version, not QTableView's, so the table's own cell-based events are not
    // sent.
    QAbstractItemView::currentChanged(current, previous);
    if (!QAccessible::isActive() || !current.isValid() || !hasFocus()) return;
    // A move between cells of one row sends nothing, as the row item is unchanged.
    if (previous.isValid() && previous.row() == current.row()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
}

void RowTable::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // QTableView's own cell-based selection events are skipped here too.
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive()) return;
    // The first row each way, as Qt's views tell: a screen reader follows
    // the focus, and Ctrl+A over thousands of rows is not read out.
    const std::pair<const QItemSelection*, QAccessible::Event> changes[] = {
        {&selected, QAccessible::SelectionAdd}, {&deselected, QAccessible::SelectionRemove}};
    for (const auto& [rows, type] : changes) {
        // Only the top row of each side's first range is told, and only when that row exists.
        if (rows->isEmpty() || !RowItem(rows->first().top())) continue;
        QAccessibleEvent event(this, type);
        event.setChild(rows->first().top());
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace ovlanta
