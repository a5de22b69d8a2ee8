#pragma once
// The window tests' harness: the program's windows started by the program's
// own start-up, the message boxes they show recorded and answered through the
// message-box hook, and clicks by control name.
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "ui/message_box.h"
#include "ui/startup.h"

class QAction;
class QPushButton;

namespace ovlanta::test {

// What a box was asked to show.
struct SeenBox {
    QString title;
    QString text;
    QString informativeText;  // the second, smaller line
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPointer<QWidget> parent;  // the owner window, or null
    bool modal = false;        // no other window takes input while it is up
    bool mainEnabled = false;  // the main window was enabled when it came up
};

// Records every box the program asks for, answering each with OK, until
// destroyed; the real boxes do not show meanwhile.
class BoxRecorder {
  public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    // The boxes since the last call, oldest first.
    std::vector<SeenBox> Take();

  private:
    std::shared_ptr<std::vector<SeenBox>> seen_;
    MessageBoxHook previous_;
};

enum class Boxes { Recorded, Real };

// The program's windows as start-up makes them, shown and active (its
// activation has run). Unless Boxes::Real, every box shown from construction
// on is recorded and answered. Without a playable clip no window is made:
// Started() is false and the start-up's report is among the boxes.
class Program {
  public:
    explicit Program(std::chrono::milliseconds stopPause = std::chrono::milliseconds{0},
                     Boxes boxes = Boxes::Recorded);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return windows_ != nullptr; }
    Tmainw& W() { return *windows_->mainw; }
    TwAbout& About() { return *windows_->wAbout; }
    std::vector<SeenBox> TakeBoxes();

    // Clicks on the window: the buttons with the mouse, menu items by trigger.
    void Start();
    void Stop();
    void Reset();
    void ShowDeck();
    void SpreadType(int code);
    // Opens the About window and closes it with its OK button once it shows.
    void OpenAndCloseAbout();
    int AboutClosed() const { return aboutClosed_; }

  private:
    std::unique_ptr<BoxRecorder> recorder_;
    std::unique_ptr<ProgramWindows> windows_;
    int aboutClosed_ = 0;
};

// The real message boxes on view.
std::vector<QMessageBox*> MessageBoxesUp();

// Controls by object name; throws when there is none.
QAction* MenuItem(Tmainw& w, const char* name);
QPushButton* Button(Tmainw& w, const char* name);
void Click(QPushButton* button);

}  // namespace ovlanta::test
