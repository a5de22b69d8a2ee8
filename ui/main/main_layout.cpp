// The main window's controls and menu, at their designed places.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/kit/animate.h"
#include "ui/kit/app_identity.h"
#include "ui/kit/app_info.h"
#include "ui/kit/window_colours.h"
#include "ui/kit/window_fonts.h"
#include "ui/main/Main.h"
#include "ui/main/builtin_pictures.h"

namespace ovlanta {
namespace {

// The picture itself comes later: from the deck's files in FormCreate, or the
// built-in back where those could not be loaded (ShowBuiltinBacks).
QLabel* MakePicture(QWidget* parent, int number, QPoint topLeft) {
    // Created empty; top-left alignment with zero margins puts the pixmap's corner exactly at
    // topLeft once a picture is set.
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Image%1").arg(number));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->move(topLeft);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry, const QString& description) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAccessibleName(caption);
    button->setAccessibleDescription(description);
    return button;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    box->setAccessibleName(caption);
    return box;
}

}  // namespace

// Places every control at fixed pixel positions inside Client, whose size is fixed. GBPic holds
// the 22 table places and the Start and Stop buttons; GroupBox1 holds the reading text, the large
// card and the candle. Image is indexed by place: 1..kCardCount for the table and 23 for the large
// card.
void Tmainw::BuildControls() {
    setObjectName(QStringLiteral("mainw"));
    setWindowTitle(kAppTitle);
    setWindowIcon(ProgramIcon());
    setFont(WindowFont());
    ApplyWindowColours(this);

    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    Client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(Client);

    GBPic = MakeGroupBox(Client, "GBPic", QStringLiteral("Таро старший Аркан (22 карты)"),
                         QRect(16, 8, 505, 593));
    GBPic->setAccessibleDescription(QStringLiteral("Стол расклада: 22 места для карт"));
    for (int n = 1; n <= kCardCount; ++n)
        Image.at(static_cast<std::size_t>(n)) = MakePicture(GBPic, n, PlaceTopLeft(n));
    BtnStart = MakeButton(GBPic, "BtnStart", QStringLiteral("Начать"), QRect(16, 448, 75, 136),
                          QStringLiteral("Начать перемешивание колоды для новой карты"));
    BtnStop = MakeButton(GBPic, "BtnStop", QStringLiteral("Остановить"), QRect(416, 447, 75, 136),
                         QStringLiteral("Остановить перемешивание и вытянуть карту"));

    GroupBox1 =
        MakeGroupBox(Client, "GroupBox1", QStringLiteral("Толкование"), QRect(528, 8, 329, 593));
    GroupBox1->setAccessibleDescription(QStringLiteral("Толкование вытянутой карты"));
    MText = new QPlainTextEdit(GroupBox1);
    MText->setObjectName(QStringLiteral("MText"));
    MText->setGeometry(8, 16, 313, 169);
    MText->setFrameShape(QFrame::NoFrame);
    MText->setReadOnly(true);
    // Read-only, yet the caret moves and selects, so the reading can be
    // followed line by line; Tab leaves the box.
    MText->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    MText->setTabChangesFocus(true);
    MText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ApplyMemoColours(MText);
    MText->setPlainText(QStringLiteral("MText"));
    MText->setAccessibleName(QStringLiteral("Толкование"));
    MText->setAccessibleDescription(
        QStringLiteral("Текст толкования расклада, новая карта сверху"));

    // Index 23, after the 22 table places, is the large card in the reading's box.
    Image[23] = MakePicture(GroupBox1, 23, QPoint(88, 200));

    Animate1 = new Animate(GroupBox1);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setGeometry(140, 507, 53, 70);
    Animate1->setAccessibleName(QStringLiteral("Свеча"));
    Animate1->setAccessibleDescription(QStringLiteral("Горящая свеча"));

    for (int n = 1; n <= kCardCount; ++n) {
        const QString name = PlaceAccessibleName(n, 0);
        Image.at(static_cast<std::size_t>(n))->setAccessibleName(name);
        Image.at(static_cast<std::size_t>(n))->setAccessibleDescription(name);
    }
    const QString largeName = LargeAccessibleName(0);
    Image[23]->setAccessibleName(largeName);
    Image[23]->setAccessibleDescription(largeName);

    // Only the buttons and the memo take the keyboard; Start comes first.
    setTabOrder(BtnStart, BtnStop);
    setTabOrder(BtnStop, MText);

    // The window takes exactly the client area plus the menu bar, and no more.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Only the listed hints apply under CustomizeWindowHint; with no maximize hint among them the
    // window offers no maximize button, in keeping with its fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

void Tmainw::ShowBuiltinBacks() {
    // Decoded only when needed: normally FormCreate has already put the
    // deck's own backs everywhere before the window is first shown.
    for (int n = 1; n <= kCardCount; ++n) {
        QLabel* place = Image.at(static_cast<std::size_t>(n));
        // Only places still without a pixmap are filled, so deck pictures already shown stay;
        // above ratio 1 the built-in back is its sharper twin.
        if (place->pixmap().isNull()) ShowPicture(place, BuiltinSmallBack(devicePixelRatio()));
    }
    // The large place is filled the same way, with the large built-in back.
    if (Image[23]->pixmap().isNull()) ShowPicture(Image[23], BuiltinLargeBack(devicePixelRatio()));
}

void Tmainw::BuildMenu() {
    // Each item goes into N at its number and is named N<number>, so the rest of the window
    // reaches menu items by number; at() throws for a number outside N.
    auto action = [this](QMenu* menu, int number, const QString& text) {
        QAction* item = menu->addAction(text);
        item->setObjectName(QStringLiteral("N%1").arg(number));
        N.at(static_cast<std::size_t>(number)) = item;
        return item;
    };
    // A submenu is stored in N as its menu action and in MenuOf as the menu, which ShareKeys walks
    // through MenuOf[1].
    auto submenu = [this](QWidget* owner, int number, const QString& text) {
        auto* menu = new QMenu(text, owner);
        menu->setObjectName(QStringLiteral("N%1").arg(number));
        N.at(static_cast<std::size_t>(number)) = menu->menuAction();
        MenuOf.at(static_cast<std::size_t>(number)) = menu;
        return menu;
    };

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu* n1 = submenu(bar, 1, QStringLiteral("&Расклад"));
    bar->addMenu(n1);
    action(n1, 2, QStringLiteral("&Заново"));
    // Number 16 sits between 2 and 3: positions in the menu follow the order of these calls, not
    // the numbers.
    action(n1, 16, QStringLiteral("&Посмотреть колоду"));
    action(n1, 3, QStringLiteral("&Выход"));

    QMenu* n4 = submenu(bar, 4, QStringLiteral("&Тип расклада"));
    bar->addMenu(n4);
    const std::array<QString, 5> types{
        QStringLiteral("На &ситуацию"), QStringLiteral("На &личность"),
        QStringLiteral("На &отношения"), QStringLiteral("На &Да или Нет"),
        QStringLiteral("Са&мостоятельный")};
    // Each code is both the item's index in N and, minus kFirstSpreadType, its index in types;
    // types has five names, so a range of more than five codes would throw.
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        action(n4, code, types.at(static_cast<std::size_t>(code - kFirstSpreadType)))
            ->setCheckable(true);

    QMenu* n10 = submenu(bar, 10, QStringLiteral("&Справка"));
    bar->addMenu(n10);
    action(n10, 11, QStringLiteral("&О программе"));
    action(n10, 12, QStringLiteral("&Как пользоваться"));
    QMenu* n13 = submenu(n10, 13, QStringLiteral("&Дополнительно"));
    n10->addMenu(n13);
    action(n13, 14, QStringLiteral("&Книга Азбука Таро"));
    action(n13, 15, QStringLiteral("&Универсальные расклады"));
    // Last, because it sets keys on N[2] and N[3] and inserts before N[3], which must already
    // exist.
    AddMenuExtras(n1, n10);
}

}  // namespace ovlanta
