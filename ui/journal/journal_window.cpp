// The journal window's controls, built and wired, and what its closing does.
#include "ui/journal/journal_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "ui/journal/card_chart.h"
#include "ui/journal/journal_entry_view.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/photo_strip.h"
#include "ui/journal/stats_window.h"
#include "ui/kit/announcer.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/row_table.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"
#include "ui/kit/zoom_keys.h"

namespace ovlanta {
namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

JournalWindow::JournalWindow(JournalMenu* menu)
    : QWidget(menu->parent() ? qobject_cast<QWidget*>(menu->parent()) : nullptr, Qt::Window),
      menu_(menu) {
    setObjectName(QStringLiteral("journalWindow"));
    setWindowTitle(QStringLiteral("Дневник"));
    setAccessibleName(QStringLiteral("Дневник раскладов"));
    announcer_ = new Announcer(this);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    BuildFilters(bar);
    layout->addWidget(bar);

    auto* split = new QSplitter(this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    model_ = new JournalListModel(this);
    list_ = new RowTable(left);
    list_->setObjectName(QStringLiteral("entries"));
    list_->setAccessibleName(QStringLiteral("Записи дневника, новые сверху"));
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->setColumnWidth(0, 125);
    list_->setColumnWidth(1, 140);
    list_->setColumnWidth(2, 180);
    list_->setColumnWidth(3, 160);
    list_->setColumnWidth(4, 90);
    list_->setColumnWidth(5, 120);
    list_->setWordWrap(false);
    list_->installEventFilter(this);
    nothingFound_ = new QLabel(QStringLiteral("Ничего не найдено"), list_->viewport());
    nothingFound_->setObjectName(QStringLiteral("nothingFound"));
    nothingFound_->setAlignment(Qt::AlignCenter);
    nothingFound_->hide();
    (new QVBoxLayout(list_->viewport()))->addWidget(nothingFound_);
    leftLayout->addWidget(list_);
    status_ = new QLabel(left);
    status_->setObjectName(QStringLiteral("journalStatus"));
    leftLayout->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    auto* remove = remove_ = MakeButton(left, "deleteEntry", QStringLiteral("&Удалить"));
    auto* print = MakeButton(left, "printEntry", QStringLiteral("Пе&чать…"));
    auto* exportEntry = MakeButton(left, "exportEntry", QStringLiteral("&Экспорт…"));
    auto* backup = MakeButton(left, "backupExport", QStringLiteral("&Резервная копия…"));
    auto* restore = restore_ =
        MakeButton(left, "backupImport", QStringLiteral("В&осстановить из копии…"));
    auto* stats = MakeButton(left, "statistics", QStringLiteral("Ст&атистика…"));
    for (QPushButton* b : {remove, print, exportEntry, backup, restore, stats})
        buttons->addWidget(b);
    leftLayout->addLayout(buttons);

    tabs_ = new QTabWidget(split);
    tabs_->setObjectName(QStringLiteral("journalTabs"));
    tabs_->setAccessibleName(QStringLiteral("Запись и карты"));
    entry_ = new JournalEntryView(
        [this](std::int64_t revision, EntryField field, const journal::Entry& edited) {
            return Write(revision, field, edited);
        },
        [this](std::int64_t id) -> std::optional<journal::Entry> {
            if (!store_) return std::nullopt;
            auto loaded = store_->Load(id);
            if (!loaded) return std::nullopt;
            return std::move(*loaded);
        },
        tabs_);
    entry_->Photos()->Attach([this] { return store_.get(); }, &menu_->Desktop());
    // The entry's fields and photos are taller than a small window: they
    // scroll rather than squeeze or fall off its foot.
    auto* entryScroll = new QScrollArea(tabs_);
    entryScroll->setObjectName(QStringLiteral("entryScroll"));
    entryScroll->setAccessibleName(QStringLiteral("Запись"));
    entryScroll->setWidgetResizable(true);
    entryScroll->setFrameShape(QFrame::NoFrame);
    entryScroll->setWidget(entry_);
    tabs_->addTab(entryScroll, QStringLiteral("Запись"));
    chart_ = new CardChart(tabs_);
    tabs_->addTab(chart_, QStringLiteral("Карты"));
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { CountCardsIfShown(); });
    split->addWidget(left);
    split->addWidget(tabs_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &JournalWindow::OpenSelected);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { model_->SetNews(0, {}); });
    connect(entry_, &JournalEntryView::EntryKept, model_, &JournalListModel::UpdateRow);
    connect(menu, &JournalMenu::JournalChanged, this, &JournalWindow::JournalChanged);
    connect(remove, &QPushButton::clicked, this, &JournalWindow::DeleteSelected);
    connect(print, &QPushButton::clicked, this, &JournalWindow::PrintEntry);
    connect(exportEntry, &QPushButton::clicked, this, &JournalWindow::ExportEntry);
    connect(backup, &QPushButton::clicked, this, &JournalWindow::ExportBackup);
    connect(restore, &QPushButton::clicked, this, &JournalWindow::ImportBackup);
    connect(stats, &QPushButton::clicked, this, [this] {
        if (!stats_) {
            stats_ = new StatsWindow(menu_, this);
            connect(stats_, &StatsWindow::DayChosen, this, &JournalWindow::ShowDay);
            KeepWindowPlace(stats_, QStringLiteral("statistics"));
            stats_->Refresh();
        }
        stats_->show();
        stats_->raise();
        stats_->activateWindow();
    });

    auto shortcut = [this](const char* name, QList<QKeySequence> keys, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    shortcut("undoDelete", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { UndoDelete(); });
    shortcut("deleteKey", {QKeySequence(Qt::Key_Delete)}, [this] {
        if (list_->hasFocus()) DeleteSelected();
    });
    const ZoomKeys zoom = AddZoomKeys(this, this, [this](int steps) { entry_->Zoom(steps); });
    zoom.larger->setObjectName(QStringLiteral("zoomIn"));
    zoom.smaller->setObjectName(QStringLiteral("zoomOut"));
    zoom.normal->setObjectName(QStringLiteral("zoomReset"));
    new WindowKeys(this, OnEscape::Close);
    resize(1000, 640);
}

JournalWindow::~JournalWindow() {
    // The main window closing takes this one along: what was deleted goes now.
    entry_->Flush();
    Purge();
}

bool JournalWindow::FlushEdits() {
    entry_->Flush();
    return !entry_->Unsaved();
}

void JournalWindow::LeaveJournal() {
    entry_->Flush();
    Purge();
    entry_->Show(std::nullopt);
    store_.reset();
}

void JournalWindow::closeEvent(QCloseEvent* event) {
    StopBackup();
    entry_->Flush();
    Purge();
    QWidget::closeEvent(event);
}

}  // namespace ovlanta
