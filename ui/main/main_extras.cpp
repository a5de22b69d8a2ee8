// What the main window has beyond its classic layout: the menu's keys and
// extra items, the line that says the spread is full, and the windows that
// show the reading and the cards' meanings.
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>

#include "ui/kit/announcer.h"
#include "ui/main/Main.h"
#include "ui/main/card_window.h"
#include "ui/reading/reading_window.h"

namespace ovlanta {

void Tmainw::BuildSpreadDoneLine() {
    // In the free strip between the large card and the candle, so nothing
    // else on the window moves; two lines of the window's font fit there.
    LbSpreadDone = new QLabel(kSpreadDoneText, GroupBox1);
    LbSpreadDone->setObjectName(QStringLiteral("LbSpreadDone"));
    LbSpreadDone->setGeometry(8, 473, 313, 32);
    LbSpreadDone->setWordWrap(true);
    LbSpreadDone->setAlignment(Qt::AlignCenter);
    LbSpreadDone->setAccessibleName(kSpreadDoneText);
    // The keyboard lands here when the spread is full, after the large card.
    LbSpreadDone->setFocusPolicy(Qt::StrongFocus);
    LbSpreadDone->hide();
}

void Tmainw::BuildStatusLine() {
    // Beside the candle, in the group box's free corner: nothing moves, and
    // the line goes after a few seconds on its own.
    LbStatus = new QLabel(GroupBox1);
    LbStatus->setObjectName(QStringLiteral("LbStatus"));
    LbStatus->setGeometry(197, 507, 124, 70);
    LbStatus->setWordWrap(true);
    LbStatus->setAlignment(Qt::AlignCenter);
    LbStatus->hide();
    statusTimer_ = new QTimer(this);
    statusTimer_->setSingleShot(true);
    statusTimer_->setInterval(4000);
    connect(statusTimer_, &QTimer::timeout, LbStatus, &QLabel::hide);
}

void Tmainw::AddMenuExtras(QMenu* spreadMenu, QMenu* helpMenu) {
    N[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    N[3]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    auto* readingItem = readingItem_ =
        new QAction(QStringLiteral("Толкование в &окне…"), spreadMenu);
    readingItem->setObjectName(QStringLiteral("ReadingWindowItem"));
    readingItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    spreadMenu->insertAction(N[3], readingItem);
    connect(readingItem, &QAction::triggered, this, &Tmainw::ReadingWindowClick);

    QAction* meanings = helpMenu->addAction(QStringLiteral("&Значения карт"));
    meanings->setObjectName(QStringLiteral("CardMeaningsItem"));
    connect(meanings, &QAction::triggered, this, &Tmainw::CardMeaningsClick);

    // F10 opens the first menu, as on the other desktops' windows.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(N[1]); });
}

void Tmainw::ShareKeys(QWidget* window) const {
    // The reading's commands with a key («Заново», save, the journal, print)
    // work in the windows that show the reading or its cards as on the
    // table: the same items, so each keeps one home.
    for (QAction* item : MenuOf[1]->actions())
        if (!item->shortcut().isEmpty()) window->addAction(item);
}

void Tmainw::ReadingWindowClick() {
    if (!readingWindow_) {
        readingWindow_ = new ReadingWindow(this);
        ShareKeys(readingWindow_);
        readingWindow_->ShowText(MText->toPlainText());
        connect(this, &Tmainw::ReadingPrepended, readingWindow_, &ReadingWindow::Prepend);
        connect(this, &Tmainw::ReadingCleared, readingWindow_, &ReadingWindow::Clear);
    }
    readingWindow_->show();
    readingWindow_->raise();
    readingWindow_->activateWindow();
}

void Tmainw::CardMeaningsClick() {
    if (!cardList_) {
        cardList_ = new CardList(this);
        connect(cardList_, &CardList::CardChosen, this, &Tmainw::ShowCardWindow);
    }
    cardList_->show();
    cardList_->raise();
    cardList_->activateWindow();
}

void Tmainw::OpenCardOnPlace(int place) {
    const int card = view_->CardOn(place);
    if (card != 0) ShowCardWindow(card);
}

void Tmainw::ShowCardWindow(int card) {
    if (!cardWindow_) {
        cardWindow_ = new CardWindow(this, keeper_);
        ShareKeys(cardWindow_);
    }
    cardWindow_->ShowCard(card);
}

}  // namespace ovlanta
