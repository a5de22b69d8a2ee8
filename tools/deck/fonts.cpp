#include "tools/deck/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <array>

namespace ovlanta::deck {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

constexpr std::array<const char*, 5> kFiles = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                               "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf",
                                               "DejaVuSerifCondensed-Bold.ttf"};

std::array<QByteArray, 5>& Data() {
    static std::array<QByteArray, 5> data;
    return data;
}

}  // namespace

bool LoadFonts(QString& error) {
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        QString path = QString::fromLatin1(kFontDir) + QString::fromLatin1(kFiles[i]);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            error = path + QStringLiteral(": cannot open (install fonts-dejavu-core)");
            return false;
        }
        Data()[i] = f.readAll();
        // Registered as well, so anything laid out through QFont finds the same files.
        QFontDatabase::addApplicationFontFromData(Data()[i]);
    }
    return true;
}

QRawFont Font(Face face, qreal pixelSize) {
    return QRawFont(Data()[static_cast<std::size_t>(face)], pixelSize, QFont::PreferFullHinting);
}

}  // namespace ovlanta::deck
