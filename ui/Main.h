#pragma once
// The main window: the table of 22 places, Start and Stop, the interpretation
// panel with the candle, and the menu. It owns the spread for the whole run
// and forwards every click to it.
#include <QMainWindow>
#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "deckformat/card_files.h"
#include "engine/spread.h"
#include "ui/window_card_view.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace ovlanta {

class Animate;
class TwAbout;

// The candle clip could not be opened while the window was built; the
// program cannot start without it.
class ClipOpenError : public std::runtime_error {
  public:
    ClipOpenError() : std::runtime_error("Cannot open AVI") {}
};

class Tmainw : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 862;
    static constexpr int kClientHeight = 612;

    // Builds the window, opens the candle (throws ClipOpenError) and runs FormCreate.
    explicit Tmainw(std::chrono::milliseconds stopPause = Spread::kStopPause);
    ~Tmainw() override;

    void SetAboutWindow(TwAbout* about) { wAbout_ = about; }
    void CenterOnScreen();
    Spread& SpreadCommands() { return *spread_; }

    // Controls, named as on the window.
    QWidget* Client = nullptr;
    QGroupBox* GBPic = nullptr;
    std::array<QLabel*, 24> Image{};  // Image[1] .. Image[23]
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnStop = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* MText = nullptr;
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

  signals:
    // The window was closed: the program ends.
    void Closed();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void BuildMenu();
    void ShowBuiltinBacks();
    void WireEvents();
    void OpenCandle();
    // Runs a command of the spread, reporting what escapes it.
    template <typename Fn>
    void Guarded(Fn&& handler);
    void FollowTheReading(QWidget* focusBefore);

    std::unique_ptr<WindowCardView> view_;
    std::unique_ptr<Spread> spread_;
    TwAbout* wAbout_ = nullptr;
    bool activated_ = false;
};

}  // namespace ovlanta
