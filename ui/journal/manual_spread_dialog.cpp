#include "ui/journal/manual_spread_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "deckformat/path_lookup.h"
#include "ui/kit/picture_loader.h"
#include "ui/kit/window_keys.h"

namespace ovlanta {
namespace {

QString NameOf(int card) {
    const auto name = CardName(card);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

ManualSpreadDialog::ManualSpreadDialog(const std::array<QString, kLastSpreadType + 1>& captions,
                                       int currentType, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("manualSpread"));
    setWindowTitle(QStringLiteral("Записать свой расклад"));
    auto* layout = new QVBoxLayout(this);

    auto* typeLabel = new QLabel(QStringLiteral("&Тип расклада:"), this);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("spreadType"));
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code) {
        QString caption = captions.at(static_cast<std::size_t>(code));
        type_->addItem(caption.remove(QLatin1Char('&')), code);
    }
    type_->setCurrentIndex(std::max(0, type_->findData(currentType)));
    type_->setAccessibleName(QStringLiteral("Тип расклада"));
    typeLabel->setBuddy(type_);
    layout->addWidget(typeLabel);
    layout->addWidget(type_);

    layout->addWidget(new QLabel(QStringLiteral("Карты в том порядке, в каком они легли:"), this));
    auto* grid = new QGridLayout;
    const PictureCommand pictures;
    for (int card = 1; card <= kCardCount; ++card) {
        auto* face = new QToolButton(this);
        face->setObjectName(QStringLiteral("Card%1").arg(card));
        face->setText(NameOf(card));
        face->setAccessibleName(NameOf(card));
        face->setToolTip(NameOf(card));
        face->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        face->setFocusPolicy(Qt::StrongFocus);
        face->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QString error;
        const QImage picture =
            LoadPictureFile(QString::fromStdString(ResolvePath(SmallFaceName(card))), error);
        // A face that cannot be loaded is still chosen by its name. The icon
        // keeps only the pixels it shows, not a copy of the whole picture.
        if (!picture.isNull()) {
            const QSize iconSize(38, 68);
            QImage icon = picture.scaled(iconSize * devicePixelRatioF(), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation);
            icon.setDevicePixelRatio(devicePixelRatioF());
            face->setIcon(QPixmap::fromImage(icon));
            face->setIconSize(iconSize);
        }
        connect(face, &QToolButton::clicked, this, [this, card] { Pick(card); });
        grid->addWidget(face, (card - 1) / 8, (card - 1) % 8);
        faces_.at(static_cast<std::size_t>(card)) = face;
    }
    layout->addLayout(grid);

    order_ = new QLabel(this);
    order_->setObjectName(QStringLiteral("laidOrder"));
    order_->setWordWrap(true);
    layout->addWidget(order_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("record"));
    takeBack_ =
        buttons->addButton(QStringLiteral("Убрать последнюю"), QDialogButtonBox::ActionRole);
    takeBack_->setObjectName(QStringLiteral("takeBack"));
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(takeBack_, &QPushButton::clicked, this, &ManualSpreadDialog::TakeBack);
    layout->addWidget(buttons);
    new WindowKeys(this, OnEscape::Close);
    Refresh();
}

int ManualSpreadDialog::SpreadType() const {
    return type_->currentData().toInt();
}

void ManualSpreadDialog::Pick(int card) {
    if (std::find(cards_.begin(), cards_.end(), card) != cards_.end()) return;
    cards_.push_back(card);
    Refresh();
}

void ManualSpreadDialog::TakeBack() {
    if (cards_.empty()) return;
    const int card = cards_.back();
    cards_.pop_back();
    Refresh();
    faces_.at(static_cast<std::size_t>(card))->setFocus();
}

void ManualSpreadDialog::Refresh() {
    QStringList names;
    for (std::size_t i = 0; i < cards_.size(); ++i)
        names << QStringLiteral("%1. %2").arg(i + 1).arg(NameOf(cards_[i]));
    order_->setText(names.isEmpty() ? QStringLiteral("Карты ещё не выбраны.")
                                    : names.join(QStringLiteral(", ")));
    order_->setAccessibleName(order_->text());
    for (int card = 1; card <= kCardCount; ++card) {
        const bool laid = std::find(cards_.begin(), cards_.end(), card) != cards_.end();
        faces_.at(static_cast<std::size_t>(card))->setEnabled(!laid);
    }
    ok_->setEnabled(!cards_.empty());
    takeBack_->setEnabled(!cards_.empty());
}

}  // namespace ovlanta
