/*
 * Builds the dialog that records a spread laid with physical cards. It holds a spread type
 * chooser, a grid with one button per card face, a label showing the order laid, and fields for
 * the day, question and notes. Clicking a face appends it to cards_ through Pick, and «Убрать
 * последнюю» removes the last one; both end in Refresh, which rewrites the order and greys each
 * face already laid, so a card is picked at most once. accept hands the dialog to the record
 * function and closes only when that returns an empty string; otherwise the reason appears in
 * fault_ and every choice stays.
 */
#include "ui/journal/manual_spread_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "deckformat/path_lookup.h"
#include "ui/kit/card_name.h"
#include "ui/kit/picture_loader.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"

namespace ovlanta {

ManualSpreadDialog::ManualSpreadDialog(const std::array<QString, kLastSpreadType + 1>& captions,
                                       int currentType, RecordFunction record, QWidget* parent)
    : QDialog(parent), record_(std::move(record)) {
    setObjectName(QStringLiteral("manualSpread"));
    setWindowTitle(QStringLiteral("Записать свой расклад"));
    auto* layout = new QVBoxLayout(this);

    auto* typeLabel = new QLabel(QStringLiteral("&Тип расклада:"), this);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("spreadType"));
    // The spread code is kept as item data, so SpreadType reads the code back whatever position
    // its caption has. The '&' mnemonic marks of the menu captions are removed because a combo box
    // item would show them as text.
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code) {
        QString caption = captions.at(static_cast<std::size_t>(code));
        type_->addItem(caption.remove(QLatin1Char('&')), code);
    }
    // findData gives -1 when currentType is not among the codes, and std::max turns that into the
    // first type.
    type_->setCurrentIndex(std::max(0, type_->findData(currentType)));
    type_->setAccessibleName(QStringLiteral("Тип расклада"));
    typeLabel->setBuddy(type_);
    layout->addWidget(typeLabel);
    layout->addWidget(type_);

    layout->addWidget(new QLabel(QStringLiteral("Карты в том порядке, в каком они легли:"), this));
    auto* grid = new QGridLayout;
    const PictureCommand pictures;
    // Cards run from 1 to kCardCount, eight to a row: card 9 lands at row (9-1)/8 = 1, column
    // (9-1)%8 = 0. faces_ is indexed by card number, so slot 0 stays unused.
    for (int card = 1; card <= kCardCount; ++card) {
        auto* face = new QToolButton(this);
        face->setObjectName(QStringLiteral("Card%1").arg(card));
        face->setText(CardNameText(card));
        face->setAccessibleName(CardNameText(card));
        face->setToolTip(CardNameText(card));
        face->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        face->setFocusPolicy(Qt::StrongFocus);
        face->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QString error;
        const QImage picture =
            LoadPictureFile(QString::fromStdString(ResolvePath(SmallFaceName(card))), error);
        // A face that cannot be loaded is still chosen by its name. The icon
        // keeps only the pixels it shows, not a copy of the whole picture.
        if (!picture.isNull()) {
            // The picture is scaled to device pixels and then tagged with the ratio. At a ratio of
            // 2 it is scaled to fit 76×136 pixels, yet it is still shown in a 38×68 logical box
            // and stays sharp.
            const QSize iconSize(38, 68);
            QImage icon = picture.scaled(iconSize * devicePixelRatioF(), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation);
            icon.setDevicePixelRatio(devicePixelRatioF());
            face->setIcon(QPixmap::fromImage(icon));
            face->setIconSize(iconSize);
        }
        // card is captured by value, so each button picks its own card.
        connect(face, &QToolButton::clicked, this, [this, card] { Pick(card); });
        grid->addWidget(face, (card - 1) / 8, (card - 1) % 8);
        faces_.at(static_cast<std::size_t>(card)) = face;
    }
    layout->addLayout(grid);

    order_ = new QLabel(this);
    order_->setObjectName(QStringLiteral("laidOrder"));
    order_->setWordWrap(true);
    layout->addWidget(order_);

    // The day it was laid (today unless told otherwise), what was asked and noted.
    auto* form = new QFormLayout;
    day_ = new QDateEdit(QDate::currentDate(), this);
    day_->setObjectName(QStringLiteral("spreadDay"));
    day_->setAccessibleName(QStringLiteral("Дата расклада"));
    // A future day cannot be chosen.
    day_->setMaximumDate(QDate::currentDate());  // laid already
    day_->setCalendarPopup(true);
    day_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    question_ = new QLineEdit(this);
    question_->setObjectName(QStringLiteral("question"));
    question_->setAccessibleName(QStringLiteral("Вопрос"));
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setAccessibleName(QStringLiteral("Заметки"));
    notes_->setTabChangesFocus(true);
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(QStringLiteral("&Дата:"), day_);
    form->addRow(QStringLiteral("&Вопрос:"), question_);
    form->addRow(QStringLiteral("&Заметки:"), notes_);
    layout->addLayout(form);
    // Empty and out of the way until storing fails.
    fault_ = new QLabel(this);
    fault_->setObjectName(QStringLiteral("recordFault"));
    fault_->setWordWrap(true);
    fault_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fault_->hide();
    layout->addWidget(fault_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("record"));
    takeBack_ =
        buttons->addButton(QStringLiteral("Убрать последнюю"), QDialogButtonBox::ActionRole);
    takeBack_->setObjectName(QStringLiteral("takeBack"));
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // accepted reaches the overridden accept, so «Записать» always goes through the record
    // function before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(takeBack_, &QPushButton::clicked, this, &ManualSpreadDialog::TakeBack);
    layout->addWidget(buttons);
    new WindowKeys(this, OnEscape::Close);
    // Runs before the dialog is shown, so the order reads «Карты ещё не выбраны.» and both
    // «Записать» and «Убрать последнюю» start greyed.
    Refresh();
    KeepWindowPlace(this, QStringLiteral("manualSpread"));
}

int ManualSpreadDialog::SpreadType() const {
    return type_->currentData().toInt();
}

QDate ManualSpreadDialog::Day() const {
    return day_->date();
}

QString ManualSpreadDialog::Question() const {
    // One line: whatever was pasted with line breaks becomes spaces.
    QString q = question_->text();
    q.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return q.trimmed();
}

QString ManualSpreadDialog::Notes() const {
    return notes_->toPlainText();
}

void ManualSpreadDialog::accept() {
    // This guards accept itself, not only the greyed button, so an empty spread is never recorded.
    if (cards_.empty()) return;
    // A null record function counts as success: the fault stays empty and the dialog closes.
    const QString fault = record_ ? record_(*this) : QString();
    if (fault.isEmpty()) {
        QDialog::accept();
        return;
    }
    // A screen reader hears the reason as the label's change.
    fault_->setText(fault);
    fault_->setAccessibleName(fault);
    fault_->show();
}

void ManualSpreadDialog::Pick(int card) {
    // A card already laid is ignored, so cards_ never holds duplicates.
    if (std::find(cards_.begin(), cards_.end(), card) != cards_.end()) return;
    cards_.push_back(card);
    Refresh();
}

void ManualSpreadDialog::TakeBack() {
    if (cards_.empty()) return;
    const int card = cards_.back();
    cards_.pop_back();
    Refresh();
    // Focus returns to the face just taken back. This comes after Refresh because that face is
    // greyed until Refresh enables it, and a disabled widget does not take focus.
    faces_.at(static_cast<std::size_t>(card))->setFocus();
}

void ManualSpreadDialog::Refresh() {
    QStringList names;
    for (std::size_t i = 0; i < cards_.size(); ++i)
        names << QStringLiteral("%1. %2").arg(i + 1).arg(CardNameText(cards_[i]));
    order_->setText(names.isEmpty() ? QStringLiteral("Карты ещё не выбраны.")
                                    : names.join(QStringLiteral(", ")));
    // The accessible name mirrors the text, so a screen reader announces the current order.
    order_->setAccessibleName(order_->text());
    for (int card = 1; card <= kCardCount; ++card) {
        const bool laid = std::find(cards_.begin(), cards_.end(), card) != cards_.end();
        faces_.at(static_cast<std::size_t>(card))->setEnabled(!laid);
    }
    ok_->setEnabled(!cards_.empty());
    takeBack_->setEnabled(!cards_.empty());
}

}  // namespace ovlanta
