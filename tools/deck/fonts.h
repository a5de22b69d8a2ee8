#pragma once
// Fonts of the deck, loaded straight from the installed DejaVu files so the
// pictures never depend on which fonts fontconfig would pick.
#include <QRawFont>
#include <QString>

namespace ovlanta::deck {

enum class Face { Sans, SansBold, Serif, SerifBold, SerifCondensedBold };

// Loads every face; false with the missing file named in error.
bool LoadFonts(QString& error);

// The loaded face at the given pixel size.
QRawFont Font(Face face, qreal pixelSize);

}  // namespace ovlanta::deck
