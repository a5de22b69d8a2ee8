#pragma once
// The window tests' harness: the program's windows started by the program's
// own start-up against a desktop that records what they ask of it (boxes,
// addresses, help documents), and clicks by control name.
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <vector>

#include "ui/app/startup.h"
#include "ui/help/help_processes.h"
#include "ui/help/help_window.h"
#include "ui/help/system_desktop.h"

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

enum class Boxes { Recorded, Real };

// The desktop as the tests see it. Every box is recorded; with
// Boxes::Recorded it is answered with OK at once and never shown, with
// Boxes::Real the real box is shown. Addresses and help documents are only
// recorded; a help document counts as taken by a CHM application when
// chmViewer is set, else the program's own viewer shows it: by default a
// help window in this process, so the tests can look into it; with
// HelpViewer::Process the real ovlanta-help program, as the program runs it.
enum class HelpViewer { Window, Process };

class FakeDesktop final : public DesktopServices {
  public:
    explicit FakeDesktop(Boxes boxes = Boxes::Recorded) : boxes_(boxes) {}
    ~FakeDesktop() override;

    QPointer<QMessageBox> ShowMessage(const MessageBoxRequest& request) override;
    bool OpenUrl(const QUrl& url) override;
    bool OpenHelpDocument(const QString& path) override;
    void ShowHelpViewer(const QString& path, QWidget* owner) override;

    // The viewer processes (HelpViewer::Process), made on first use with
    // viewerLimits.
    HelpProcesses& Viewers();
    HelpViewer helpViewer = HelpViewer::Window;
    HelpViewerLimits viewerLimits;

    // The boxes since the last call, oldest first.
    std::vector<SeenBox> TakeBoxes();

    std::vector<QUrl> urls;
    std::vector<QString> helpDocuments;  // absolute paths
    bool chmViewer = false;

  private:
    Boxes boxes_;
    SystemDesktop real_;
    std::vector<SeenBox> seen_;
    std::unique_ptr<HelpProcesses> viewers_;
};

// The help window this process shows for the file at path, if any
// (HelpViewer::Window).
HelpWindow* FindHelpWindow(const QString& path);

// The program's windows as start-up makes them, shown and active (its
// activation has run), on a FakeDesktop: unless Boxes::Real, every box
// shown from construction on is recorded and answered. Without a playable clip no window is made:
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
    std::vector<SeenBox> TakeBoxes() { return desktop_->TakeBoxes(); }
    FakeDesktop& Desktop() { return *desktop_; }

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
    std::unique_ptr<FakeDesktop> desktop_;  // outlives the windows
    std::unique_ptr<ProgramWindows> windows_;
    int aboutClosed_ = 0;
};

// Printing loads the print module the build made; every test program starts
// so, and a test that points it elsewhere puts it back with this.
void UseBuiltPrintModule();

// The real message boxes on view.
std::vector<QMessageBox*> MessageBoxesUp();

// Controls by object name; throws when there is none.
QAction* MenuItem(Tmainw& w, const char* name);
QPushButton* Button(Tmainw& w, const char* name);
void Click(QPushButton* button);
// Activates window and waits until keys typed go to it (activation comes
// later, and a window owned by another counts as active with its owner).
bool GiveKeyboard(QWidget* window);

}  // namespace ovlanta::test
