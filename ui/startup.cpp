#include "ui/startup.h"

#include "ui/app_info.h"
#include "ui/message_box.h"

namespace ovlanta {

std::unique_ptr<ProgramWindows> StartProgram(std::chrono::milliseconds stopPause) {
    // The title also heads error reports.
    SetApplicationTitle();

    auto windows = std::make_unique<ProgramWindows>();
    try {
        windows->mainw = std::make_unique<Tmainw>(stopPause);
    } catch (const ClipOpenError& e) {
        MessageBoxRequest request;
        request.title = QStringLiteral("Application Error");
        request.text = QString::fromUtf8(e.what());
        request.icon = QMessageBox::Critical;
        request.objectName = QStringLiteral("ApplicationError");
        ShowMessageBox(request);
        return nullptr;
    }
    windows->wAbout = std::make_unique<TwAbout>(windows->mainw.get());
    windows->mainw->SetAboutWindow(windows->wAbout.get());

    Tmainw& mainw = *windows->mainw;
    mainw.show();
    mainw.CenterOnScreen();
    mainw.raise();
    // The first activation runs FormActivate.
    mainw.activateWindow();
    return windows;
}

}  // namespace ovlanta
