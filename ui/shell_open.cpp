/*
 * Passes addresses and deck documents to the desktop, or to an opener set in their place. The
 * opener lives in one static function object, and any OpenUrl goes to it while it is not empty.
 */
#include "ui/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <string>
#include <utility>

#include "deckformat/path_lookup.h"

namespace ovlanta {
namespace {

UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}

}  // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
    // The old opener is handed back, so a caller can put it in place again.
    return std::exchange(Opener(), std::move(opener));
}

void OpenUrl(const QUrl& url) {
    if (Opener()) {
        Opener()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

QUrl DocumentUrl(std::string_view deckName) {
    const std::string path = ResolvePath(deckName);
    return QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
}

void OpenDocument(std::string_view deckName) {
    OpenUrl(DocumentUrl(deckName));
}

}  // namespace ovlanta
