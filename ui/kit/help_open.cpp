#include "ui/kit/help_open.h"

#include <QFileInfo>
#include <string>

#include "deckformat/path_lookup.h"
#include "ui/kit/desktop_services.h"

namespace ovlanta {

void OpenHelp(std::string_view deckName, QWidget* owner, DesktopServices& desktop) {
    const QString path =
        QFileInfo(QString::fromStdString(ResolvePath(deckName))).absoluteFilePath();
    // The desktop's viewer is looked up each time, so one installed while
    // the program runs counts; when there is none or it fails to start, the
    // program's own viewer shows the document.
    if (desktop.OpenHelpDocument(path)) return;
    desktop.ShowHelpViewer(path, owner);
}

}  // namespace ovlanta
