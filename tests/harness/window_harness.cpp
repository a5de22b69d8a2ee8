#include "tests/harness/window_harness.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/reading/print_module.h"

namespace ovlanta::test {
namespace {

// The window tests never write into the user's own settings: the windows'
// places (and Qt's file dialogs' state) go to a folder of this run, set
// before main so that every window and child process sees it. A suite that
// watches a config folder of its own sets it again in main.
struct PrivateConfigHome {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/ovlanta_config.XXXXXX")};
    PrivateConfigHome() {
        // Where nothing can be written, should no folder be made.
        qputenv("XDG_CONFIG_HOME",
                dir.isValid() ? QFile::encodeName(dir.path()) : QByteArray("/dev/null/config"));
    }
};
const PrivateConfigHome privateConfigHome;

// Printing loads the module the build made, as the program does beside itself.
struct BuiltPrintModule {
    BuiltPrintModule() { UseBuiltPrintModule(); }
};
const BuiltPrintModule builtPrintModule;

}  // namespace

void UseBuiltPrintModule() {
    UsePrintModule(QStringLiteral(OVLANTA_PRINT_MODULE_FILE));
}

QPointer<QMessageBox> FakeDesktop::ShowMessage(const MessageBoxRequest& request) {
    SeenBox box;
    box.title = request.title;
    box.text = request.text;
    box.informativeText = request.informativeText;
    box.icon = request.icon;
    box.parent = request.parent;
    box.modal = request.modal;
    // During start-up the main window is not anyone's yet: look for it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<Tmainw*>(top)) box.mainEnabled = top->isEnabled();
    seen_.push_back(box);
    return boxes_ == Boxes::Real ? real_.ShowMessage(request) : nullptr;
}

bool FakeDesktop::OpenUrl(const QUrl& url) {
    urls.push_back(url);
    return true;
}

bool FakeDesktop::OpenHelpDocument(const QString& path) {
    if (chmViewer) helpDocuments.push_back(path);
    return chmViewer;
}

FakeDesktop::~FakeDesktop() = default;

namespace {

QHash<QString, QPointer<HelpWindow>>& HelpWindows() {
    static QHash<QString, QPointer<HelpWindow>> windows;
    return windows;
}

QString HelpKey(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

HelpWindow* FindHelpWindow(const QString& path) {
    return HelpWindows().value(HelpKey(path)).data();
}

HelpProcesses& FakeDesktop::Viewers() {
    if (!viewers_)
        viewers_ = std::make_unique<HelpProcesses>(QStringLiteral(OVLANTA_HELP_VIEWER_PROGRAM),
                                                   *this, viewerLimits);
    return *viewers_;
}

void FakeDesktop::ShowHelpViewer(const QString& path, QWidget* owner) {
    if (helpViewer == HelpViewer::Process) {
        Viewers().Show(path, owner);
        return;
    }
    HelpWindow* window = FindHelpWindow(path);
    if (!window) {
        // Over the owner, as the viewer process is told to open.
        window = HelpWindow::Create(
            path, *this, owner ? std::optional(PlaceOf(*owner->window())) : std::nullopt);
        if (!window) return;  // missing or unreadable: no message
        HelpWindows().insert(HelpKey(path), window);
        // Top-level, as the viewer's own window is; it goes with its owner.
        if (owner)
            QObject::connect(owner, &QObject::destroyed, window, [window] { delete window; });
    }
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

std::vector<SeenBox> FakeDesktop::TakeBoxes() {
    std::vector<SeenBox> out;
    out.swap(seen_);
    return out;
}

Program::Program(std::chrono::milliseconds stopPause, Boxes boxes)
    : desktop_(std::make_unique<FakeDesktop>(boxes)) {
    windows_ = StartProgram(*desktop_, stopPause);
    if (windows_ && !QTest::qWaitForWindowActive(windows_->mainw.get()))
        throw std::runtime_error("the main window never became active");
}

Program::~Program() {
    if (!windows_) return;
    // As a session's end closes it: a reading left unsaved asks nothing.
    windows_->mainw->EndSession();
    windows_.reset();
}

void Program::Start() {
    Click(W().BtnStart);
}

void Program::Stop() {
    Click(W().BtnStop);
}

void Program::Reset() {
    W().N[2]->trigger();
}

void Program::ShowDeck() {
    W().N[16]->trigger();
}

void Program::SpreadType(int code) {
    W().N.at(static_cast<std::size_t>(code))->trigger();
}

void Program::OpenAndCloseAbout() {
    // The timer fires in the About window's own event loop.
    TwAbout* about = windows_->wAbout.get();
    QTimer::singleShot(0, about, [this, about] {
        if (!about->isVisible()) return;
        ++aboutClosed_;
        about->BtnOK->click();
    });
    W().N[11]->trigger();
}

std::vector<QMessageBox*> MessageBoxesUp() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

QAction* MenuItem(Tmainw& w, const char* name) {
    auto* action = w.findChild<QAction*>(QString::fromLatin1(name));
    if (!action) throw std::runtime_error(std::string("no menu item ") + name);
    return action;
}

QPushButton* Button(Tmainw& w, const char* name) {
    auto* button = w.findChild<QPushButton*>(QString::fromLatin1(name));
    if (!button) throw std::runtime_error(std::string("no button ") + name);
    return button;
}

void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

bool GiveKeyboard(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitFor(
        [window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

}  // namespace ovlanta::test
