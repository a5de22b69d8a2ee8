#pragma once
// The main window: the table of 22 places, Start and Stop, the interpretation
// panel with the candle, and the menu. It owns the spread for the whole run
// and forwards every click to it.
#include <QMainWindow>
#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "deckformat/card_files.h"
#include "engine/spread.h"
#include "ui/kit/message_box.h"
#include "ui/main/window_card_view.h"
#include "ui/reading/reading_table.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace ovlanta {

class Animate;
class Announcer;
class CardWindow;
class CardList;
class ReadingWindow;
class TextZoom;
class DesktopServices;
class TwAbout;

// The candle clip could not be opened while the window was built; the
// program cannot start without it.
class ClipOpenError : public std::runtime_error {
  public:
    ClipOpenError() : std::runtime_error("Cannot open AVI") {}
};

class Tmainw : public QMainWindow, public ReadingTable {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 862;
    static constexpr int kClientHeight = 612;

    // Builds the window, opens the candle (throws ClipOpenError) and runs FormCreate.
    // desktop shows its boxes and opens help and addresses for the whole run.
    explicit Tmainw(DesktopServices& desktop,
                    std::chrono::milliseconds stopPause = Spread::kStopPause);
    ~Tmainw() override;

    void SetAboutWindow(TwAbout* about) { wAbout_ = about; }
    void CenterOnScreen();
    // The caption of spread type code (5..9) as a reader sees it, without
    // the menu's Alt letter.
    QString SpreadCaption(int code) const override;
    Spread& SpreadCommands() override { return *spread_; }
    // A spread laid by hand: a new spread of spreadType with cards laid in
    // order, run as one command, so the window shows what comes next as it
    // does after a draw.
    void RecordSpread(int spreadType, const std::vector<int>& cards) override;
    DesktopServices& Desktop() override { return desktop_; }
    QWidget* TableWindow() override { return this; }
    // The journal, given at start-up: told of each command, asked before
    // the program ends.
    void SetKeeper(ReadingKeeper* keeper) { keeper_ = keeper; }
    // «Расклад», and the item its keeper's items go in front of.
    QMenu* SpreadMenu() const { return MenuOf[1]; }
    QAction* KeeperPlace() const { return readingItem_; }

    // Ends the program without a question, as a session's end, a signal or
    // the desktop's log-out asks: dialogs up are left unanswered (none has
    // half-written anything: a save is one transaction on this thread), the
    // journal window's pending edit is written and the window closes.
    void EndSession();
    // True once EndSession ran: code after a dialog does nothing more.
    bool Ending() const override { return ending_; }
    // A short news line under the interpretation for a few seconds, also
    // told to a screen reader.
    void ShowStatus(const QString& text) override;
    void ShowCardWindow(int card) override;

    // Controls, named as on the window.
    QWidget* Client = nullptr;
    QGroupBox* GBPic = nullptr;
    std::array<QLabel*, 24> Image{};  // Image[1] .. Image[23]
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnStop = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* MText = nullptr;
    // Shown below the large card once the spread is full: what to do next.
    QLabel* LbSpreadDone = nullptr;
    // News such as a save that succeeded, beside the candle for a while.
    QLabel* LbStatus = nullptr;
    Animate* Animate1 = nullptr;
    std::array<QMenu*, 17> MenuOf{};  // N1, N4, N10, N13
    std::array<QAction*, 17> N{};     // N[1] .. N[16]

    void FormCreate();
    void FormActivate();
    void BtnStartClick();
    void BtnStopClick();
    void N2Click();
    void N3Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N8Click();
    void N9Click();
    void N11Click();
    void N12Click();
    void N14Click();
    void N15Click();
    void N16Click();
    // Beyond the classic menu: the reading in a window of its own, and the
    // meanings of any card.
    void ReadingWindowClick();
    void CardMeaningsClick();
    // The window of the card on place 1..22 (23: the large card), if face up.
    void OpenCardOnPlace(int place);

    ReadingWindow* ReadingWin() const { return readingWindow_; }
    CardWindow* CardWin() const { return cardWindow_; }
    CardList* CardListWin() const { return cardList_; }
    TextZoom* MemoZoom() const { return memoZoom_; }
    // Shows the pictures again if the window's device pixel ratio is no
    // longer the one they were loaded for.
    void FollowPixelRatio();
    // Shows every picture on the table again for device pixel ratio `ratio`.
    void ShowPicturesAtRatio(qreal ratio);

  signals:
    // The window was closed: the program ends.
    void Closed();
    // The reading on view changed: text went in front, as the memo shows it,
    // or it was emptied.
    void ReadingPrepended(const QString& front);
    void ReadingCleared();

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void BuildMenu();
    // The items and keys added to the classic menu; each menu's own items
    // keep their order.
    void AddMenuExtras(QMenu* spreadMenu, QMenu* helpMenu);
    // Gives a window the keys of «Расклад»'s items.
    void ShareKeys(QWidget* window) const;
    void BuildSpreadDoneLine();
    void BuildStatusLine();
    // What closing does once it is decided: once only.
    void Finish();
    void ShowBuiltinBacks();
    void WireEvents();
    void OpenCandle();
    // Runs a command of the spread, reporting what escapes it.
    template <typename Fn>
    void Guarded(Fn&& handler);
    // Where the keyboard goes after a command (null: it stays where it is).
    QWidget* FocusAfterCommand(QWidget* focusBefore) const;
    void ShowWhatIsNext();

    void WatchScreen(QScreen* screen);
    // On a screen too short for the table the client area scrolls inside a
    // window as tall as the screen leaves room for; elsewhere the client is
    // the window's own, as it always was.
    void FitScreen();
    // The height the window manager's frame adds, or a guess before it framed the window.
    int FrameHeight() const;
    // Keeps the control the keyboard went to in view while the client scrolls.
    void ShowFocused(QWidget* now);

    DesktopServices& desktop_;
    std::unique_ptr<WindowCardView> view_;
    qreal shownRatio_ = 1.0;
    QMetaObject::Connection screenDpi_[3];
    QScrollArea* clientScroll_ = nullptr;
    std::unique_ptr<Spread> spread_;
    TwAbout* wAbout_ = nullptr;
    ReadingKeeper* keeper_ = nullptr;
    QAction* readingItem_ = nullptr;
    Announcer* announcer_ = nullptr;
    TextZoom* memoZoom_ = nullptr;
    ReadingWindow* readingWindow_ = nullptr;
    CardWindow* cardWindow_ = nullptr;
    CardList* cardList_ = nullptr;
    bool activated_ = false;
    bool ending_ = false;
    bool finished_ = false;
    QTimer* statusTimer_ = nullptr;
};

}  // namespace ovlanta
