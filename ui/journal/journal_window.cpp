#include "ui/journal/journal_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "deckformat/card_files.h"
#include "engine/spread.h"
#include "ui/journal/card_chart.h"
#include "ui/journal/journal_entry_view.h"
#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/photo_strip.h"
#include "ui/kit/announcer.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/zoom_keys.h"
#include "ui/reading/paper_dialogs.h"
#include "ui/reading/reading_sheet.h"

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
    list_ = new QTableView(left);
    list_->setObjectName(QStringLiteral("entries"));
    list_->setAccessibleName(QStringLiteral("Записи дневника, новые сверху"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->setColumnWidth(0, 125);
    list_->setColumnWidth(1, 140);
    list_->setColumnWidth(2, 180);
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
    auto* print = MakeButton(left, "printEntry", QStringLiteral("&Печать…"));
    auto* exportEntry = MakeButton(left, "exportEntry", QStringLiteral("&Экспорт…"));
    auto* backup = MakeButton(left, "backupExport", QStringLiteral("&Резервная копия…"));
    auto* restore = restore_ =
        MakeButton(left, "backupImport", QStringLiteral("В&осстановить из копии…"));
    for (QPushButton* b : {remove, print, exportEntry, backup, restore}) buttons->addWidget(b);
    leftLayout->addLayout(buttons);

    tabs_ = new QTabWidget(split);
    tabs_->setObjectName(QStringLiteral("journalTabs"));
    tabs_->setAccessibleName(QStringLiteral("Запись и карты"));
    entry_ = new JournalEntryView(
        [this](std::int64_t id, std::int64_t revision, bool notes, const std::string& text) {
            return Write(id, revision, notes, text);
        },
        [this](std::int64_t id) -> std::optional<journal::Entry> {
            if (!store_) return std::nullopt;
            auto loaded = store_->Load(id);
            if (!loaded) return std::nullopt;
            return std::move(*loaded);
        },
        tabs_);
    entry_->Photos()->Attach([this] { return store_.get(); }, &menu_->Desktop());
    tabs_->addTab(entry_, QStringLiteral("Запись"));
    chart_ = new CardChart(tabs_);
    tabs_->addTab(chart_, QStringLiteral("Карты"));
    split->addWidget(left);
    split->addWidget(tabs_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &JournalWindow::OpenSelected);
    connect(entry_, &JournalEntryView::QuestionKept, model_, &JournalListModel::SetQuestion);
    connect(menu, &JournalMenu::JournalChanged, this, &JournalWindow::JournalChanged);
    connect(remove, &QPushButton::clicked, this, &JournalWindow::DeleteSelected);
    connect(print, &QPushButton::clicked, this, &JournalWindow::PrintEntry);
    connect(exportEntry, &QPushButton::clicked, this, &JournalWindow::ExportEntry);
    connect(backup, &QPushButton::clicked, this, &JournalWindow::ExportBackup);
    connect(restore, &QPushButton::clicked, this, &JournalWindow::ImportBackup);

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
    resize(1000, 640);
}

JournalWindow::~JournalWindow() {
    // The main window closing takes this one along: what was deleted goes now.
    entry_->Flush();
    Purge();
}

void JournalWindow::BuildFilters(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* searchLabel = new QLabel(QStringLiteral("&Найти:"), bar);
    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("search"));
    search_->setAccessibleName(QStringLiteral("Найти"));
    search_->setPlaceholderText(QStringLiteral("вопрос, заметки, карты, толкование"));
    search_->setClearButtonEnabled(true);
    searchLabel->setBuddy(search_);
    type_ = new QComboBox(bar);
    type_->setObjectName(QStringLiteral("typeFilter"));
    type_->setAccessibleName(QStringLiteral("Тип расклада"));
    type_->addItem(QStringLiteral("Все типы"), 0);
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        type_->addItem(menu_->Table().SpreadCaption(code), code);
    card_ = new QComboBox(bar);
    card_->setObjectName(QStringLiteral("cardFilter"));
    card_->setAccessibleName(QStringLiteral("Карта"));
    card_->addItem(QStringLiteral("Все карты"), 0);
    for (int card = 1; card <= kCardCount; ++card) {
        const auto name = CardName(card);
        card_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), card);
    }
    dated_ = new QCheckBox(QStringLiteral("&Период с"), bar);
    dated_->setObjectName(QStringLiteral("dateRange"));
    from_ = new QDateEdit(QDate::currentDate().addMonths(-1), bar);
    from_->setObjectName(QStringLiteral("fromDate"));
    from_->setAccessibleName(QStringLiteral("Начало периода"));
    to_ = new QDateEdit(QDate::currentDate(), bar);
    to_->setObjectName(QStringLiteral("toDate"));
    to_->setAccessibleName(QStringLiteral("Конец периода"));
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setEnabled(false);
    }
    // A combo box is spoken by its item; the label beside it names it.
    auto* typeLabel = new QLabel(QStringLiteral("Тип:"), bar);
    typeLabel->setBuddy(type_);
    auto* cardLabel = new QLabel(QStringLiteral("Карта:"), bar);
    cardLabel->setBuddy(card_);
    row->addWidget(searchLabel);
    row->addWidget(search_, 2);
    row->addWidget(typeLabel);
    row->addWidget(type_);
    row->addWidget(cardLabel);
    row->addWidget(card_);
    row->addWidget(dated_);
    row->addWidget(from_);
    row->addWidget(new QLabel(QStringLiteral("по"), bar));
    row->addWidget(to_);

    connect(search_, &QLineEdit::textChanged, this, &JournalWindow::Refresh);
    connect(type_, &QComboBox::currentIndexChanged, this, &JournalWindow::Refresh);
    connect(card_, &QComboBox::currentIndexChanged, this, &JournalWindow::Refresh);
    connect(dated_, &QCheckBox::toggled, this, [this](bool on) {
        from_->setEnabled(on);
        to_->setEnabled(on);
        Refresh();
    });
    connect(from_, &QDateEdit::dateChanged, this, &JournalWindow::Refresh);
    connect(to_, &QDateEdit::dateChanged, this, &JournalWindow::Refresh);
}

journal::Filter JournalWindow::CurrentFilter() const {
    journal::Filter f;
    f.text = search_->text().toStdString();
    f.spreadType = type_->currentData().toInt();
    f.card = card_->currentData().toInt();
    if (dated_->isChecked()) {
        f.fromUnix = from_->date().startOfDay().toSecsSinceEpoch();
        f.toUnix = to_->date().endOfDay().toSecsSinceEpoch();
    }
    return f;
}

void JournalWindow::Refresh() {
    if (!store_) store_ = menu_->Store(false);
    const std::int64_t shown = entry_->Entry() ? entry_->Entry()->id : 0;
    journal::Store::Listing listing;
    const journal::Filter filter = CurrentFilter();
    if (store_) {
        auto found = store_->List(filter, kFirstRows, shown);
        if (!found) {
            ReportJournalFault(menu_->Desktop(), this, found.failure());
        } else {
            listing = std::move(*found);
        }
    }
    chart_->SetCounts(listing.cardCounts);
    model_->SetEntries(std::move(listing.first), listing.total,
                       [this, filter](int offset, int count) {
                           std::vector<journal::Summary> rows;
                           if (!store_) return rows;
                           auto more = store_->Query(filter, count, offset);
                           if (!more) {
                               ReportJournalFault(menu_->Desktop(), this, more.failure());
                           } else {
                               rows = std::move(*more);
                           }
                           return rows;
                       });
    const journal::Fault unopened = store_ ? journal::Fault::None : menu_->OpenFailure().kind;
    if (unopened != journal::Fault::None && unopened != journal::Fault::NoJournal) {
        status_->setText(FaultText(menu_->OpenFailure()));
    } else {
        status_->setText(!store_ ? QStringLiteral("Дневник пуст: сохраните расклад (Ctrl+S).")
                                 : QStringLiteral("Записей: %1").arg(listing.total));
    }
    ShowWritable();
    const bool filtered = !search_->text().trimmed().isEmpty() || type_->currentIndex() > 0 ||
                          card_->currentIndex() > 0 || dated_->isChecked();
    const bool nothing = store_ && filtered && listing.total == 0;
    if (nothing && nothingFound_->isHidden()) Tell(nothingFound_->text());
    nothingFound_->setVisible(nothing);
    // The opened entry stays open while it is still in the list.
    if (listing.rowOfFind >= 0) {
        model_->FetchUpTo(listing.rowOfFind);
        if (listing.rowOfFind < model_->rowCount()) {
            list_->selectRow(static_cast<int>(listing.rowOfFind));
            return;
        }
    }
    // Opened afresh, the newest entry is the one shown.
    if (shown == 0 && model_->rowCount() > 0) {
        list_->selectRow(0);
        return;
    }
    entry_->Show(std::nullopt);
}

bool JournalWindow::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+A takes the whole list, also the rows not loaded yet.
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll))
        model_->FetchUpTo(model_->Total() - 1);
    return QWidget::eventFilter(watched, event);
}

void JournalWindow::OpenSelected() {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    if (rows.size() != 1 || !store_) {
        entry_->Show(std::nullopt);
        return;
    }
    const std::int64_t id = rows.front().data(Qt::UserRole).toLongLong();
    if (entry_->Entry() && entry_->Entry()->id == id) return;
    auto loaded = store_->Load(id);
    if (!loaded) {
        ReportJournalFault(menu_->Desktop(), this, loaded.failure());
        entry_->Show(std::nullopt);
        return;
    }
    entry_->Show(std::move(*loaded));
}

journal::Result<std::int64_t> JournalWindow::Write(std::int64_t id, std::int64_t revision,
                                                   bool notes, const std::string& text) {
    if (!store_) return journal::Failure{journal::Fault::NoJournal, {}, {}};
    journal::Result<std::int64_t> kept =
        notes ? store_->SetNotes(id, revision, text) : store_->SetQuestion(id, revision, text);
    // A stale write is the view's to show; it knows what was typed.
    if (!kept && kept.failure().kind != journal::Fault::Stale)
        ReportJournalFault(menu_->Desktop(), this, kept.failure());
    if (kept) shownOwnChange_ = true;  // the view holds the text, the list its question
    return kept;
}

void JournalWindow::JournalChanged() {
    if (std::exchange(shownOwnChange_, false)) return;
    Refresh();
    entry_->Reload();
}

bool JournalWindow::FlushEdits() {
    entry_->Flush();
    return !entry_->Unsaved();
}

void JournalWindow::ShowWritable() {
    const bool writable = !store_ || !store_->ReadOnly();
    remove_->setEnabled(writable);
    restore_->setEnabled(writable);
    entry_->SetWritable(writable);
    if (writable) return;
    status_->setText(
        status_->text() + QStringLiteral(". ") +
        (store_->WhyReadOnly() == journal::Fault::TooNew
             ? QStringLiteral("Дневник только для чтения: он записан более новой версией "
                              "программы.")
             : QStringLiteral("Дневник только для чтения: нет права записи в файл или папку, "
                              "или диск только для чтения.")));
}

void JournalWindow::DeleteSelected() {
    if (!store_ || store_->ReadOnly()) return;
    std::vector<std::int64_t> ids;
    for (const QModelIndex& row : list_->selectionModel()->selectedRows())
        ids.push_back(row.data(Qt::UserRole).toLongLong());
    if (ids.empty()) return;
    entry_->Flush();
    const std::size_t count = ids.size();
    // The store keeps them out of every list until the window closes.
    store_->MarkDeleted(std::move(ids));
    Refresh();
    shownOwnChange_ = true;
    Tell(count == 1 ? QStringLiteral("Запись удалена. Ctrl+Z — вернуть")
                    : QStringLiteral("Удалено записей: %1. Ctrl+Z — вернуть").arg(count));
}

void JournalWindow::UndoDelete() {
    if (!store_) return;
    const std::size_t before = store_->MarkedDeleted().size();
    if (!store_->UndoDelete()) return;
    const std::size_t back = before - store_->MarkedDeleted().size();
    Refresh();
    shownOwnChange_ = true;
    Tell(back == 1 ? QStringLiteral("Запись возвращена")
                   : QStringLiteral("Возвращено записей: %1").arg(back));
}

void JournalWindow::Tell(const QString& news) {
    status_->setText(status_->text() + QStringLiteral(". ") + news);
    // On the control the keyboard is on (the list, or the button clicked).
    QWidget* focus = focusWidget();
    announcer_->Announce(focus ? focus : list_, news);
}

void JournalWindow::Purge() {
    if (!store_) return;
    const journal::Status removed = store_->PurgeDeleted();
    if (!removed) ReportJournalFault(menu_->Desktop(), this, removed.failure());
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

void JournalWindow::PrintEntry() {
    if (!entry_->Entry()) return;
    entry_->Flush();
    const auto doc = ReadingDocument(SheetOf(*entry_->Entry()));
    PrintWithPreview(*doc, this);
}

void JournalWindow::ExportEntry() {
    // The selected entries, newest first as listed; Ctrl+A takes the whole journal.
    entry_->Flush();
    if (!store_) return;
    std::vector<ReadingSheet> sheets;
    for (const QModelIndex& row : list_->selectionModel()->selectedRows(0)) {
        auto loaded = store_->Load(row.data(Qt::UserRole).toLongLong());
        if (!loaded) {
            ReportJournalFault(menu_->Desktop(), this, loaded.failure());
            return;
        }
        sheets.push_back(SheetOf(*loaded));
    }
    if (sheets.empty()) return;
    std::sort(sheets.begin(), sheets.end(),
              [](const ReadingSheet& a, const ReadingSheet& b) { return a.when > b.when; });
    const auto doc = ReadingsDocument(sheets);
    const QString name =
        sheets.size() == 1
            ? QStringLiteral("Расклад %1")
                  .arg(sheets.front().when.toString(QStringLiteral("yyyy-MM-dd HH-mm")))
            : QStringLiteral("Дневник");
    ExportWithDialog(menu_->Desktop(), *doc, name, this);
}

}  // namespace ovlanta
