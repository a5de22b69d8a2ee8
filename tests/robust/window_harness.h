#pragma once
// Runs the real main window the way the program's start-up does, catches the
// boxes it shows (recording and closing them), and checks the spread's
// invariants against what the window shows.
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace ovlanta {
class Tmainw;
class TwAbout;
}  // namespace ovlanta

namespace ovlanta::robust {

struct CaughtBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool mainWindowEnabled = true;  // while the box was up
};

// Polls the top-level widgets from the event loops the boxes run, so every
// message box and the About window is closed as soon as it shows.
class BoxCatcher {
  public:
    BoxCatcher();
    std::vector<CaughtBox> Take();
    int AboutClosed() const { return aboutClosed_; }

  private:
    void Poll();
    QTimer timer_;
    std::vector<CaughtBox> boxes_;
    int aboutClosed_ = 0;
};

// The main window and the hidden About window, shown and activated.
// Construction throws what Tmainw throws (ClipOpenError without a clip).
class Program {
  public:
    explicit Program(std::chrono::milliseconds stopPause = std::chrono::milliseconds{0});
    ~Program();
    Tmainw& W() { return *main_; }

    void Start();
    void Stop();
    void Reset();
    void ShowDeck();
    void SpreadType(int code);
    void About();

  private:
    std::unique_ptr<Tmainw> main_;
    std::unique_ptr<TwAbout> about_;
};

// Empty when the state is consistent, else what is wrong. strict: no file of
// the deck is broken, so every drawn card is on view and in the reading.
std::string CheckInvariants(Tmainw& w, bool strict);

// The colour in the middle of a picture control's picture (0xRRGGBB), or -1 when none.
long CentreColour(Tmainw& w, int image);
bool SameColour(long a, std::uint32_t b, int tolerance = 24);

// Everything a command may change, to compare before and after.
struct Snapshot {
    std::string arrays;
    bool start = false, stop = false;
    std::string checked;
    QString memo;
    int spreadType = 0, drawCount = 0, deckShown = 0;
    bool operator==(const Snapshot&) const = default;
};
Snapshot Take(Tmainw& w);

}  // namespace ovlanta::robust
