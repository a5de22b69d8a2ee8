#include "ui/main/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "deckformat/path_lookup.h"
#include "ui/kit/animate.h"
#include "ui/kit/announcer.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/error_report.h"
#include "ui/kit/focus_mark.h"
#include "ui/kit/help_open.h"
#include "ui/kit/picture_loader.h"
#include "ui/kit/text_zoom.h"
#include "ui/kit/window_keys.h"
#include "ui/main/about.h"

namespace ovlanta {

Tmainw::Tmainw(DesktopServices& desktop, std::chrono::milliseconds stopPause) : desktop_(desktop) {
    BuildControls();
    BuildSpreadDoneLine();
    BuildStatusLine();
    BuildMenu();

    CardViewWidgets widgets;
    widgets.window = this;
    widgets.desktop = &desktop_;
    for (int n = 1; n <= kCardCount; ++n)
        widgets.places.at(static_cast<std::size_t>(n)) = Image.at(static_cast<std::size_t>(n));
    widgets.large = Image[23];
    widgets.memo = MText;
    widgets.start = BtnStart;
    widgets.stop = BtnStop;
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        widgets.types.at(static_cast<std::size_t>(code)) = N.at(static_cast<std::size_t>(code));
    widgets.prepended = [this](const QString& front) { emit ReadingPrepended(front); };
    widgets.cleared = [this] { emit ReadingCleared(); };
    view_ = std::make_unique<WindowCardView>(widgets);
    announcer_ = new Announcer(this);
    memoZoom_ = new TextZoom(MText, this);
    for (QLabel* picture : Image)
        if (picture) picture->installEventFilter(this);
    spread_ = std::make_unique<Spread>(*view_, stopPause);

    WireEvents();
    OpenCandle();
    shownRatio_ = devicePixelRatio();
    WatchScreen(screen());
    FormCreate();
    ShowBuiltinBacks();
    CenterOnScreen();
    BtnStart->setFocus();
    new FocusMark(this);
    new WindowKeys(this, OnEscape::Stay, [this] { OpenHelp(kHelpFile, this, desktop_); });
}

Tmainw::~Tmainw() {
    // The spread holds a reference to the view, so it goes first; its
    // destructor joins the worker, which touches only the spread's state.
    spread_.reset();
}

void Tmainw::OpenCandle() {
    QString error;
    const QString path = QString::fromStdString(ResolvePath(kClipFile));
    // Open starts the playing.
    if (!Animate1->Open(path, error)) throw ClipOpenError();
}

QString Tmainw::SpreadCaption(int code) const {
    return N.at(static_cast<std::size_t>(code))->text().remove(QLatin1Char('&'));
}

void Tmainw::CenterOnScreen() {
    FitScreen();
    adjustSize();
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where) return;
    const QRect desktop = where->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(desktop.center());
    move(frame.topLeft());
}

void Tmainw::WireEvents() {
    connect(BtnStart, &QPushButton::clicked, this, &Tmainw::BtnStartClick);
    connect(BtnStop, &QPushButton::clicked, this, &Tmainw::BtnStopClick);
    const std::array<std::pair<int, void (Tmainw::*)()>, 12> menu{{
        {2, &Tmainw::N2Click},
        {3, &Tmainw::N3Click},
        {5, &Tmainw::N5Click},
        {6, &Tmainw::N6Click},
        {7, &Tmainw::N7Click},
        {8, &Tmainw::N8Click},
        {9, &Tmainw::N9Click},
        {11, &Tmainw::N11Click},
        {12, &Tmainw::N12Click},
        {14, &Tmainw::N14Click},
        {15, &Tmainw::N15Click},
        {16, &Tmainw::N16Click},
    }};
    for (const auto& [number, handler] : menu) {
        connect(N.at(static_cast<std::size_t>(number)), &QAction::triggered, this, handler);
    }
}

template <typename Fn>
void Tmainw::Guarded(Fn&& handler) {
    QWidget* focusBefore = focusWidget();
    // Only this command's draw is news; one laid outside a command is not.
    view_->TakeShownDraw();
    {
        const PictureCommand pictures;
        RunReported(desktop_, this, std::forward<Fn>(handler));
    }
    // Showing the deck is refused while shuffling; the menu says so.
    N[16]->setEnabled(!spread_->Shuffling());
    if (keeper_) keeper_->CommandDone();
    ShowWhatIsNext();
    QWidget* focusAfter = FocusAfterCommand(focusBefore);
    if (const auto drawn = view_->TakeShownDraw()) {
        // Said by the control the keyboard lands on, before it lands there,
        // so a screen reader speaks it once, with that control.
        const QString news = DrawAnnouncement(drawn->place, drawn->card);
        if (focusAfter == LbSpreadDone) {
            LbSpreadDone->setAccessibleName(news + QStringLiteral(". ") + kSpreadDoneText);
        } else {
            announcer_->Announce(focusAfter ? focusAfter : focusWidget(), news);
        }
    }
    if (focusAfter) focusAfter->setFocus();
}

QWidget* Tmainw::FocusAfterCommand(QWidget* focusBefore) const {
    // The keyboard follows the reading, so a whole spread is Space pressed
    // again and again: Start hands over to Stop, the end of a draw back to
    // Start, and a full spread to the line that says so; Shift+Tab leads
    // back to the memo. (Not the memo itself: its caret moves
    // with the new entry, and a screen reader that sees the caret move in
    // the focused memo takes the focus for known and speaks nothing.)
    // Focus the user put elsewhere (the memo, a card) stays there.
    const bool onButtons =
        !focusBefore || focusBefore == this || focusBefore == BtnStart || focusBefore == BtnStop;
    if (!onButtons) return nullptr;
    if (BtnStart->isEnabled()) return BtnStart;
    if (BtnStop->isEnabled()) return BtnStop;
    return LbSpreadDone->isVisible() ? static_cast<QWidget*>(LbSpreadDone) : MText;
}

void Tmainw::ShowWhatIsNext() {
    // Both buttons grey only once the spread is full.
    const bool full = !BtnStart->isEnabled() && !BtnStop->isEnabled();
    if (!full) LbSpreadDone->setAccessibleName(kSpreadDoneText);
    LbSpreadDone->setVisible(full);
    BtnStart->setToolTip(full ? kSpreadDoneText : QString());
}

void Tmainw::FormCreate() {
    // A picture error here skips the rest of the creation; the window still opens.
    Guarded([this] { spread_->Create(); });
}

void Tmainw::FormActivate() {
    Guarded([this] { spread_->Activate(); });
}

void Tmainw::BtnStartClick() {
    Guarded([this] { spread_->Start(); });
}

void Tmainw::BtnStopClick() {
    Guarded([this] { spread_->Stop(); });
}

void Tmainw::RecordSpread(int spreadType, const std::vector<int>& cards) {
    Guarded([&] {
        spread_->Reset();
        spread_->SelectSpreadType(spreadType);
        for (int card : cards) spread_->LayCard(card);
    });
}

void Tmainw::N2Click() {
    Guarded([this] { spread_->Reset(); });
    // Pressed in a window that shows the reading or a card: a new reading
    // begins with Start, on the table.
    if (!isActiveWindow()) {
        raise();
        activateWindow();
        BtnStart->setFocus();
    }
}

void Tmainw::N3Click() {
    close();
}

void Tmainw::N5Click() {
    Guarded([this] { spread_->SelectSpreadType(5); });
}

void Tmainw::N6Click() {
    Guarded([this] { spread_->SelectSpreadType(6); });
}

void Tmainw::N7Click() {
    Guarded([this] { spread_->SelectSpreadType(7); });
}

void Tmainw::N8Click() {
    Guarded([this] { spread_->SelectSpreadType(8); });
}

void Tmainw::N9Click() {
    Guarded([this] { spread_->SelectSpreadType(9); });
}

void Tmainw::N11Click() {
    if (wAbout_) wAbout_->exec();
}

void Tmainw::N12Click() {
    OpenHelp(kHelpGuideFile, this, desktop_);
}

void Tmainw::N14Click() {
    OpenHelp(kHelpBookFile, this, desktop_);
}

void Tmainw::N15Click() {
    OpenHelp(kHelpSpreadsFile, this, desktop_);
}

void Tmainw::N16Click() {
    Guarded([this] { spread_->ShowDeck(); });
}

void Tmainw::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only the first activation runs the handler; coming back from the About
    // window or another program does not.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
        activated_ = true;
        FormActivate();
        BtnStart->setFocus();
    }
}

void Tmainw::closeEvent(QCloseEvent* event) {
    // The question runs an event loop of its own, in which EndSession may
    // finish the window before it returns.
    if (ending_ || !keeper_ || keeper_->MayQuit()) Finish();
    event->setAccepted(finished_);
}

void Tmainw::Finish() {
    if (finished_) return;
    finished_ = true;
    if (keeper_) keeper_->KeepEdits();
    spread_->Shutdown();
    emit Closed();
}

void Tmainw::EndSession() {
    ending_ = true;
    // Innermost first; each returns to code that sees Ending() and stops.
    for (int left = 32; left > 0; --left) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) break;
        dialog->reject();
        if (QApplication::activeModalWidget() == dialog) break;  // one that will not go
    }
    // Inside the closing question close() does nothing: the window finishes here.
    Finish();
    close();
}

void Tmainw::ShowStatus(const QString& text) {
    LbStatus->setText(text);
    LbStatus->show();
    statusTimer_->start();
    // On the control the keyboard is on, or goes back to once a dialog is gone.
    announcer_->Announce(focusWidget(), text);
}

bool Tmainw::eventFilter(QObject* watched, QEvent* event) {
    // A face-up card on the table opens its meanings, by click or by Enter.
    for (int n = 1; n <= kCardCount + 1; ++n) {
        if (watched != Image.at(static_cast<std::size_t>(n))) continue;
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        bool enter = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            enter = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        }
        if (!click && !enter) break;
        OpenCardOnPlace(n);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace ovlanta
