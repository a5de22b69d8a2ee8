#pragma once
// Loads a picture file the way the window's picture controls do: the format
// is chosen by the extension, without regard to case (".jpg", ".jpeg").
#include <QImage>
#include <QString>

namespace ovlanta {

// path is a file-system path (already resolved). On failure returns a null
// image and puts a message naming the file and the reason in error.
QImage LoadPictureFile(const QString& path, QString& error);

}  // namespace ovlanta
