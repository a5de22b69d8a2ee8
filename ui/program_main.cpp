// Start-up: the application, the main window (which opens the candle and
// sets up the spread), the hidden About window, and the message loop.
#include <QApplication>
#include <QMessageBox>
#include <memory>

#include "ui/Main.h"
#include "ui/about.h"
#include "ui/app_info.h"
#include "ui/close_on_signal.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The title also heads error reports.
    ovlanta::SetApplicationTitle();

    std::unique_ptr<ovlanta::Tmainw> mainw;
    try {
        mainw = std::make_unique<ovlanta::Tmainw>();
    } catch (const ovlanta::ClipOpenError& e) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                        QString::fromUtf8(e.what()), QMessageBox::Ok);
        box.exec();
        return 1;
    }
    ovlanta::TwAbout wAbout(mainw.get());
    mainw->SetAboutWindow(&wAbout);
    QObject::connect(mainw.get(), &ovlanta::Tmainw::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    ovlanta::CloseOnTerminationSignal(mainw.get());

    mainw->show();
    mainw->CenterOnScreen();
    mainw->raise();
    mainw->activateWindow();
    return QApplication::exec();
}
