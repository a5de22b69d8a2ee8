#pragma once
// Helpers the window tests share: opening the main window as the program
// does, clicking by object name, and answering boxes that block a command.
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QMessageBox;
class QPushButton;

#include "ui/Main.h"
#include "ui/about.h"

namespace ovlanta::test {

// The two windows as start-up makes them. The About window is a child of the
// main window, so it must go first.
struct Program {
    std::unique_ptr<Tmainw> mainw;
    std::unique_ptr<TwAbout> about;
    Program() = default;
    Program(Program&& other) noexcept = default;
    Program& operator=(Program&& other) noexcept;
    ~Program();
};

// Builds the main window and the About window, shows the main window and
// waits until it is active (its activation handler has run).
Program StartProgram();

QAction* MenuItem(Tmainw& w, const char* name);
QPushButton* Button(Tmainw& w, const char* name);
void Click(QPushButton* button);

// What a box looked like when it came up.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    int icon = -1;
    bool hadParent = false;
    bool mainEnabled = false;       // the main window took input while the box was up
    bool applicationModal = false;  // some window blocked the others
};

// From inside the event loops that follow, waits for the next visible message
// box, records it, runs then(box) if given, and presses its OK button.
std::shared_ptr<SeenBox> AnswerNextBox(Tmainw* mainw,
                                       std::function<void(QMessageBox*)> then = nullptr);

// The memo's text for a reading whose CR LF line breaks the window shows.
QString Shown(const std::string& reading);
std::string Rule();

}  // namespace ovlanta::test
