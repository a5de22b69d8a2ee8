// The program: start-up, then the message loop until the main window closes.
#include <QApplication>
#include <QSessionManager>

#include "ui/app/startup.h"
#include "ui/help/system_desktop.h"
#include "ui/kit/close_on_signal.h"
#include "ui/kit/session.h"
#include "ui/main/Main.h"

int main(int argc, char* argv[]) {
    ovlanta::AvoidSessionBusAutolaunch();
    ovlanta::ReturnFreedPictures();
    QApplication app(argc, argv);
    ovlanta::SystemDesktop desktop;
    const std::unique_ptr<ovlanta::ProgramWindows> windows = ovlanta::StartProgram(desktop);
    if (!windows) return 1;
    QObject::connect(windows->mainw.get(), &ovlanta::Tmainw::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    ovlanta::Tmainw* w = windows->mainw.get();
    ovlanta::OnTerminationSignal(w, [w] { w->EndSession(); });
    // The desktop's log-out ends the program as SIGTERM does: no question
    // that would hold the session up, the journal's pending edit written.
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, w, [w](QSessionManager&) { w->EndSession(); },
        Qt::DirectConnection);
    return QApplication::exec();
}
