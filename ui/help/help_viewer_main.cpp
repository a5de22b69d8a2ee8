// ovlanta-help: the program's own viewer for a deck's help documents, as a
// program of its own. The reading program starts it with --control, and
// --over with the place of its window to open over, and talks to it over its
// standard input and output, a line per message:
//   in:  "raise" (show the window on top), "ping" (answered "pong");
//        end of input closes the viewer.
//   out: "shown" once the window is on the screen, "pong".
// Exit code 2: the file cannot be read as a help document.
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWindow>

#include "ui/help/help_processes.h"
#include "ui/help/help_window.h"
#include "ui/help/system_desktop.h"
#include "ui/kit/app_identity.h"
#include "ui/kit/close_on_signal.h"
#include "ui/kit/session.h"

namespace {

void Say(const char* line) {
    // The program may be gone: then nothing listens and nothing is lost.
    const std::size_t size = std::char_traits<char>::length(line);
    if (::write(STDOUT_FILENO, line, size) < 0) return;
}

// Tells the program once that the window is on the screen.
class ShownReporter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !told_ &&
            static_cast<QWindow*>(watched)->isExposed()) {
            told_ = true;
            Say("shown\n");
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool told_ = false;
};

void Raise(QWidget* window) {
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// The program's messages on standard input.
void ListenToProgram(QWidget* window) {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, window);
    auto* pending = new QByteArray;
    QObject::connect(notifier, &QObject::destroyed, [pending] { delete pending; });
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier, pending] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The program has closed its end: so does the viewer.
            notifier->setEnabled(false);
            window->close();
            return;
        }
        pending->append(buffer, got);
        for (qsizetype end; (end = pending->indexOf('\n')) >= 0;) {
            const QByteArray line = pending->left(end).trimmed();
            pending->remove(0, end + 1);
            if (line == "ping") Say("pong\n");
            if (line == "raise") Raise(window);
        }
        // Nothing the program sends is this long: drop what cannot be a message.
        if (pending->size() > 1024) pending->clear();
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    ovlanta::AvoidSessionBusAutolaunch();
    QApplication app(argc, argv);
    ovlanta::SetApplicationIdentity();
    ovlanta::InstallQtRussian();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows an Ovlanta deck's help document."));
    parser.addHelpOption();
    const QCommandLineOption control(
        QStringLiteral("control"),
        QStringLiteral("Take messages from the reading program on standard input."));
    parser.addOption(control);
    const QCommandLineOption over(
        QStringLiteral("over"),
        QStringLiteral("Open over the program's window, whose frame and decoration are given."),
        QStringLiteral("x,y,width,height,left,top,right,bottom"));
    parser.addOption(over);
    parser.addPositionalArgument(QStringLiteral("document"), QStringLiteral("The .chm file."));
    parser.process(app);
    const QStringList documents = parser.positionalArguments();
    if (documents.size() != 1) parser.showHelp(64);

    ovlanta::SystemDesktop desktop;
    // The window deletes itself when closed.
    const QPointer<ovlanta::HelpWindow> window = ovlanta::HelpWindow::Create(
        documents.front(), desktop, ovlanta::PlaceFromArgument(parser.value(over)));
    if (!window) {
        QTextStream(stderr) << "ovlanta-help: " << documents.front()
                            << ": not a readable help document\n";
        return ovlanta::kHelpViewerCannotRead;
    }
    if (parser.isSet(control)) {
        auto* reporter = new ShownReporter(window);
        window->winId();  // makes the native window, to watch it being exposed
        window->windowHandle()->installEventFilter(reporter);
        ListenToProgram(window);
    }
    ovlanta::CloseOnTerminationSignal(window);
    Raise(window);
    const int code = QApplication::exec();
    delete window;
    return code;
}
