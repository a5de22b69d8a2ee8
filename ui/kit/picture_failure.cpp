/*
 * Turns a picture fault kind into a Russian reason and builds the report line naming the file with
 * it; PictureFailureText takes its reason from PictureFailureWords.
 */
#include "ui/kit/picture_failure.h"

namespace ovlanta {

QString PictureFailureWords(PictureFault fault) {
    switch (fault) {
        case PictureFault::NotFound:
            return QStringLiteral("файл не найден");
        case PictureFault::NoAccess:
            return QStringLiteral("нет доступа к файлу");
        case PictureFault::NotAFile:
            return QStringLiteral("это не файл");
        case PictureFault::NotJpeg:
            return QStringLiteral("это не картинка JPEG");
        case PictureFault::TooLarge:
            return QStringLiteral("слишком большой рисунок");
        case PictureFault::NoMemory:
            return QStringLiteral("не хватает памяти");
        // None, Damaged and any value outside the listed cases leave the switch and get the
        // damaged-file wording below.
        case PictureFault::None:
        case PictureFault::Damaged:
            break;
    }
    return QStringLiteral("файл картинки повреждён");
}

QString PictureFailureText(const QString& path, PictureFault fault) {
    // For example, path "/d/a.jpg" with NotFound gives «Не удаётся показать картинку «/d/a.jpg»:
    // файл не найден.»
    return QStringLiteral("Не удаётся показать картинку «%1»: %2.")
        .arg(path, PictureFailureWords(fault));
}

}  // namespace ovlanta
