#include "ui/main/card_window.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "deckformat/card_files.h"
#include "deckformat/path_lookup.h"
#include "engine/card_meanings.h"
#include "engine/reading.h"
#include "ui/kit/app_identity.h"
#include "ui/kit/picture_failure.h"
#include "ui/kit/picture_loader.h"
#include "ui/kit/text_zoom.h"
#include "ui/kit/window_fonts.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"
#include "ui/main/window_card_view.h"

namespace ovlanta {
namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString CardMeaningsText(int card) {
    QString text;
    for (const CardMeaning& meaning : CardMeanings(card, kTextPrefix)) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += FromUtf8(meaning.title);
        text += QLatin1Char('\n');
        if (!meaning.lines) {
            // As a draw would report it, with the file that could not be read.
            const QString path = QFileInfo(FromUtf8(ResolvePath(meaning.file))).absoluteFilePath();
            text += FromUtf8(kOpenFailedText) + QStringLiteral(": ") + path;
            continue;
        }
        QStringList lines;
        for (const std::string& line : *meaning.lines) lines.push_back(FromUtf8(line));
        text += lines.join(QLatin1Char('\n'));
    }
    return text;
}

CardWindow::CardWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CardWindow"));
    setWindowIcon(ProgramIcon());
    setModal(false);
    setSizeGripEnabled(true);

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("CardPicture"));
    picture_->setFixedSize(kLargePictureSize.width, kLargePictureSize.height);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setWordWrap(true);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("CardTitle"));
    title_->setFont(WindowFont(16));
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    texts_ = new QPlainTextEdit(this);
    texts_->setObjectName(QStringLiteral("CardTexts"));
    texts_->setReadOnly(true);
    texts_->setUndoRedoEnabled(false);
    texts_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    texts_->setTabChangesFocus(true);
    texts_->setFont(WindowFont(12));
    texts_->setAccessibleName(QStringLiteral("Значения карты"));
    zoom_ = new TextZoom(texts_, this);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* side = new QVBoxLayout;
    side->addWidget(picture_);
    side->addStretch();
    auto* main = new QVBoxLayout;
    main->addWidget(title_);
    main->addWidget(texts_, 1);
    auto* row = new QHBoxLayout;
    row->addLayout(side);
    row->addLayout(main, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(row, 1);
    all->addWidget(close);
    new WindowKeys(this, OnEscape::Close);
    resize(720, 560);
    KeepWindowPlace(this, QStringLiteral("card"));
}

void CardWindow::ShowCard(int card) {
    card_ = card;
    const QString name = CardTitle(card);
    setWindowTitle(QStringLiteral("Значение карты: ") + name);
    title_->setText(name);

    const std::string file = LargeFaceName(card);
    const QString path = FromUtf8(ResolvePath(file));
    QString error;
    PictureFault fault{};
    const PictureCommand command;
    const QImage image = LoadShownPicture(file, devicePixelRatioF(), error, &fault);
    if (image.isNull()) {
        picture_->setPixmap({});
        picture_->setText(PictureFailureText(path, fault));
    } else {
        picture_->setText({});
        picture_->setPixmap(QPixmap::fromImage(image));
    }
    picture_->setAccessibleName(QStringLiteral("Карта: ") + name);

    texts_->setPlainText(CardMeaningsText(card));
    texts_->moveCursor(QTextCursor::Start);
    show();
    raise();
    activateWindow();
    texts_->setFocus();
}

CardList::CardList(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CardList"));
    setWindowTitle(QStringLiteral("Значения карт"));
    setWindowIcon(ProgramIcon());
    setModal(false);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CardListItems"));
    list_->setAccessibleName(QStringLiteral("Карты старшего аркана"));
    list_->setFont(WindowFont(11));
    for (int card = 1; card <= kCardCount; ++card) {
        auto* item = new QListWidgetItem(CardTitle(card), list_);
        item->setData(Qt::UserRole, card);
    }
    list_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open =
        buttons->addButton(QStringLiteral("&Открыть"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("CardListOpen"));
    buttons->addButton(QDialogButtonBox::Close);
    auto choose = [this] {
        if (QListWidgetItem* item = list_->currentItem())
            emit CardChosen(item->data(Qt::UserRole).toInt());
    };
    // Enter in the list and a double click: activated.
    connect(list_, &QListWidget::itemActivated, this, choose);
    connect(open, &QPushButton::clicked, this, choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    new WindowKeys(this, OnEscape::Close);
    resize(300, 480);
    KeepWindowPlace(this, QStringLiteral("cardList"));
}

}  // namespace ovlanta
