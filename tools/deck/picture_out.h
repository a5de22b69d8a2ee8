#pragma once
// Writes a drawn picture as a JPEG file.
#include <QImage>
#include <QString>

namespace ovlanta::deck {

// False with the reason in error when the file cannot be written.
bool WriteJpeg(const QImage& image, const QString& path, QString& error);

}  // namespace ovlanta::deck
