/*
 * Test helpers around the program's windows. StartProgram creates Tmainw and TwAbout as start-up
 * does and waits for the main window to become active; Program owns both windows and always
 * releases the About window first. MenuItem and Button look up children by object name and throw
 * when one is absent. AnswerNextBox sets up a 20 ms polling timer that, once an event loop runs,
 * takes the newest visible unclaimed QMessageBox, records it into a shared SeenBox, runs the
 * callback and clicks OK.
 */
#include "tests/ui/ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "ui/Main.h"
#include "ui/about.h"
#include "ui/app_info.h"

namespace ovlanta::test {

Program::~Program() {
    // The About window is a Qt child of the main window. Deleting the main window first would
    // destroy it through the parent, and the unique_ptr would then delete it a second time.
    about.reset();
    mainw.reset();
}

Program& Program::operator=(Program&& other) noexcept {
    // Both held windows are released in the same child-first order before the other program's
    // windows are taken over.
    about.reset();
    mainw.reset();
    mainw = std::move(other.mainw);
    about = std::move(other.about);
    return *this;
}

Program StartProgram() {
    SetApplicationTitle();
    Program p;
    p.mainw = std::make_unique<Tmainw>(std::chrono::milliseconds{1});
    p.about = std::make_unique<TwAbout>(p.mainw.get());
    p.mainw->SetAboutWindow(p.about.get());
    p.mainw->show();
    p.mainw->activateWindow();
    // A main window that never becomes active would leave later clicks meaningless, so the start
    // fails loudly.
    if (!QTest::qWaitForWindowActive(p.mainw.get()))
        throw std::runtime_error("the main window never became active");
    return p;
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

std::shared_ptr<SeenBox> AnswerNextBox(Tmainw* mainw, std::function<void(QMessageBox*)> then) {
    auto result = std::make_shared<SeenBox>();
    // Parented to qApp, so the timer outlives this call and is cleaned up with the application if
    // it is never deleted earlier.
    auto* poll = new QTimer(qApp);
    auto deadline = std::make_shared<QElapsedTimer>();
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, result, mainw, then] {
        SeenBox& seen = *result;
        // A box already being answered further up the stack is not ours.
        static std::vector<QPointer<QMessageBox>> claimed;
        std::erase_if(claimed, [](const QPointer<QMessageBox>& b) { return b.isNull(); });
        QMessageBox* box = nullptr;
        // When several boxes qualify, the last one in topLevelWidgets() order is chosen.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w);
                b && b->isVisible() &&
                std::find(claimed.begin(), claimed.end(), b) == claimed.end())
                box = b;
        if (!box) {
            // After 10 s with no box the poller stops and deletes itself, leaving seen.shown false
            // for the test to check.
            if (deadline->elapsed() > 10000) {
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        // The timer is stopped before the callback and the click, because either may run a nested
        // event loop in which this timer would otherwise fire again.
        poll->stop();
        poll->deleteLater();
        claimed.emplace_back(box);
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.hadParent = box->parentWidget() != nullptr;
        // Reported as false when no main window was passed.
        seen.mainEnabled = mainw && mainw->isEnabled();
        seen.applicationModal = QApplication::activeModalWidget() != nullptr;
        if (then) then(box);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // The first check happens only once control returns to an event loop, for example inside the
    // command that opens the box.
    poll->start(20);
    return result;
}

QString Shown(const std::string& reading) {
    QString text = QString::fromStdString(reading);
    // CR LF pairs become single newlines, and one newline is appended at the end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text + QLatin1Char('\n');
}

std::string Rule() {
    return std::string(48, '=');
}

}  // namespace ovlanta::test
