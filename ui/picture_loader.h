#pragma once
// Loads a picture file the way the window's picture controls do: the format
// is chosen by the extension, without regard to case (".jpg", ".jpeg").
#include <QImage>
#include <QString>

namespace ovlanta {

struct DecodedPicture;

// A decoded picture as an image (RGB32); null when there is no memory for it.
QImage ToImage(const DecodedPicture& picture);

// path is a file-system path (already resolved). On failure returns a null
// image and puts a message naming the file and the reason in error.
QImage LoadPictureFile(const QString& path, QString& error);

}  // namespace ovlanta
