// The program: start-up, then the message loop until the main window closes.
#include <QApplication>

#include "ui/close_on_signal.h"
#include "ui/startup.h"

int main(int argc, char* argv[]) {
    ovlanta::AvoidSessionBusAutolaunch();
    QApplication app(argc, argv);
    const std::unique_ptr<ovlanta::ProgramWindows> windows = ovlanta::StartProgram();
    if (!windows) return 1;
    QObject::connect(windows->mainw.get(), &ovlanta::Tmainw::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    ovlanta::CloseOnTerminationSignal(windows->mainw.get());
    return QApplication::exec();
}
