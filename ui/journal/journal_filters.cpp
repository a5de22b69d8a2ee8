// The filters over the journal's list: the search, spread type, card and
// dates, and the practice's own: readings awaiting their outcome, by
// querent, by tag, cards of the day.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "deckformat/card_files.h"
#include "engine/spread.h"
#include "ui/journal/journal_entry_view.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"
#include "ui/kit/card_name.h"
#include "ui/kit/date_field.h"

namespace ovlanta {

// Builds the first row of filters (search, spread type, card, date range) and the practice row
// below it; every change to any filter calls Refresh.
void JournalWindow::BuildFilters(QWidget* bar) {
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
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
    // Item data 0 goes straight into the filter through CurrentFilter, and stands for no
    // spread-type condition.
    type_->addItem(QStringLiteral("Все типы"), 0);
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        type_->addItem(menu_->Table().SpreadCaption(code), code);
    card_ = new QComboBox(bar);
    card_->setObjectName(QStringLiteral("cardFilter"));
    card_->setAccessibleName(QStringLiteral("Карта"));
    card_->addItem(QStringLiteral("Все карты"), 0);
    // Cards are listed by number from 1 to kCardCount, and that number is the item's data.
    for (int card = 1; card <= kCardCount; ++card) card_->addItem(CardNameText(card), card);
    dated_ = new QCheckBox(QStringLiteral("&Период с"), bar);
    dated_->setObjectName(QStringLiteral("dateRange"));
    // The range defaults to the last month up to today, and both fields stay disabled until the
    // checkbox is ticked.
    from_ = new QDateEdit(QDate::currentDate().addMonths(-1), bar);
    from_->setObjectName(QStringLiteral("fromDate"));
    from_->setAccessibleName(QStringLiteral("Начало периода"));
    to_ = new QDateEdit(QDate::currentDate(), bar);
    to_->setObjectName(QStringLiteral("toDate"));
    to_->setAccessibleName(QStringLiteral("Конец периода"));
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        OpenDateFieldToKeys(d);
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

    BuildPracticeFilters(bar, rows);

    connect(search_, &QLineEdit::textChanged, this, &JournalWindow::Refresh);
    connect(type_, &QComboBox::currentIndexChanged, this, &JournalWindow::Refresh);
    connect(card_, &QComboBox::currentIndexChanged, this, &JournalWindow::Refresh);
    // Ticking the box enables the dates and reruns the filter at once with the range in force.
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
        // Whole days in local time: the range runs from the start of the first day to the end of
        // the last, so equal dates cover one full day.
        f.fromUnix = from_->date().startOfDay().toSecsSinceEpoch();
        f.toUnix = to_->date().endOfDay().toSecsSinceEpoch();
    }
    if (open_->isChecked())
        f.openBeforeUnix = QDateTime::currentSecsSinceEpoch() - kOutcomeDueDays * 24 * 3600;
    if (querentFilter_->currentIndex() > 0)
        f.querent = querentFilter_->currentData().toString().toStdString();
    // Tag items carry no data, so the tag is taken from the item's text.
    if (tagFilter_->currentIndex() > 0) f.tag = tagFilter_->currentText().toStdString();
    f.dayCards = dayCards_->isChecked();
    return f;
}

void JournalWindow::BuildPracticeFilters(QWidget* bar, QVBoxLayout* rows) {
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    open_ = new QCheckBox(QStringLiteral("&Ждут итога"), bar);
    open_->setObjectName(QStringLiteral("openFilter"));
    open_->setAccessibleName(QStringLiteral("Ждут итога"));
    open_->setToolTip(QStringLiteral("Записи старше 7 дней, у которых ещё нет итога"));
    querentFilter_ = new QComboBox(bar);
    querentFilter_->setObjectName(QStringLiteral("querentFilter"));
    querentFilter_->setAccessibleName(QStringLiteral("Для кого"));
    tagFilter_ = new QComboBox(bar);
    tagFilter_->setObjectName(QStringLiteral("tagFilter"));
    tagFilter_->setAccessibleName(QStringLiteral("Метка"));
    dayCards_ = new QCheckBox(QStringLiteral("Карты дн&я"), bar);
    dayCards_->setObjectName(QStringLiteral("dayCardFilter"));
    dayCards_->setAccessibleName(QStringLiteral("Карты дня"));
    auto* querentLabel = new QLabel(QStringLiteral("Для кого:"), bar);
    querentLabel->setBuddy(querentFilter_);
    auto* tagLabel = new QLabel(QStringLiteral("Метка:"), bar);
    tagLabel->setBuddy(tagFilter_);
    row->addWidget(open_);
    row->addWidget(querentLabel);
    row->addWidget(querentFilter_, 1);
    row->addWidget(tagLabel);
    row->addWidget(tagFilter_, 1);
    row->addWidget(dayCards_);
    row->addStretch();
    FillPracticeFilters({}, {});
    connect(open_, &QCheckBox::toggled, this, &JournalWindow::Refresh);
    connect(querentFilter_, &QComboBox::currentIndexChanged, this, &JournalWindow::Refresh);
    connect(tagFilter_, &QComboBox::currentIndexChanged, this, &JournalWindow::Refresh);
    connect(dayCards_, &QCheckBox::toggled, this, &JournalWindow::Refresh);
}

// Rebuilds both practice lists with signals blocked, so clearing and refilling them triggers no
// Refresh.
void JournalWindow::FillPracticeFilters(const QStringList& querents, const QStringList& tags) {
    // The choice made stays chosen while the lists are made again.
    const QVariant querent = querentFilter_->currentData();
    const QString tag = tagFilter_->currentIndex() > 0 ? tagFilter_->currentText() : QString();
    const QSignalBlocker quiet(querentFilter_);
    const QSignalBlocker quietToo(tagFilter_);
    querentFilter_->clear();
    querentFilter_->addItem(QStringLiteral("Для всех"));
    querentFilter_->addItem(QStringLiteral("я"), QString());
    for (const QString& name : querents) querentFilter_->addItem(name, name);
    // The querent is found again by data; "Для всех" has no data and returns to index 0, and a
    // name no longer listed gives -1, which the max turns into 0.
    const int at = querent.isValid() ? querentFilter_->findData(querent) : 0;
    querentFilter_->setCurrentIndex(std::max(at, 0));
    tagFilter_->clear();
    tagFilter_->addItem(QStringLiteral("Все метки"));
    tagFilter_->addItems(tags);
    // The tag is found again by text; a tag no longer used falls back to "Все метки".
    tagFilter_->setCurrentIndex(tag.isEmpty() ? 0 : std::max(tagFilter_->findText(tag), 0));
}

void JournalWindow::LoadSuggestions() {
    // Runs only while the suggestions are stale, and clears the flag first, so a failed read is
    // not retried until the flag is set again.
    if (!store_ || !suggestionsStale_) return;
    suggestionsStale_ = false;
    QStringList querents;
    QStringList tags;
    // A failed read leaves that list empty rather than stopping the other one.
    if (auto names = store_->Querents())
        for (const std::string& name : *names) querents << QString::fromStdString(name);
    if (auto used = store_->Tags())
        for (const std::string& tag : *used) tags << QString::fromStdString(tag);
    FillPracticeFilters(querents, tags);
    // The same lists feed both the filter boxes and the entry view's suggestions.
    entry_->SetSuggestions(querents, tags);
}

void JournalWindow::ShowDay(const QDate& day, int spreadType) {
    // One refresh for the four changes.
    for (QObject* filter : std::initializer_list<QObject*>{type_, dated_, from_, to_})
        filter->blockSignals(true);
    // If the spread type is not in the list, findData returns -1 and the box falls back to "Все
    // типы".
    type_->setCurrentIndex(std::max(0, type_->findData(spreadType)));
    dated_->setChecked(true);
    from_->setDate(day);
    to_->setDate(day);
    for (QObject* filter : std::initializer_list<QObject*>{type_, dated_, from_, to_})
        filter->blockSignals(false);
    // The dates are enabled by hand because the checkbox's toggled slot, which would do it, was
    // blocked.
    from_->setEnabled(true);
    to_->setEnabled(true);
    Refresh();
}

bool JournalWindow::Filtered() const {
    // True when any filter narrows the list; a search of spaces only does not count here.
    return !search_->text().trimmed().isEmpty() || type_->currentIndex() > 0 ||
           card_->currentIndex() > 0 || dated_->isChecked() || open_->isChecked() ||
           querentFilter_->currentIndex() > 0 || tagFilter_->currentIndex() > 0 ||
           dayCards_->isChecked();
}

}  // namespace ovlanta
