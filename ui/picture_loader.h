#pragma once
// Loads a picture file the way the window's picture controls do: the format
// is chosen by the extension, without regard to case (".jpg", ".jpeg").
#include <QImage>
#include <QString>
#include <string>
#include <string_view>

#include "deckformat/picture_fault.h"

namespace ovlanta {

struct DecodedPicture;

// A decoded picture as an image (RGB32); null when there is no memory for it.
QImage ToImage(const DecodedPicture& picture);

// path is a file-system path (already resolved). On failure returns a null
// image, puts a message naming the file and the reason in error and the
// kind of fault in *fault when given.
QImage LoadPictureFile(const QString& path, QString& error, PictureFault* fault = nullptr);

// What a control at device pixel ratio `ratio` shows for the deck picture
// `name`, given its already loaded 1x picture. Above ratio 1 that is the
// twin (found like every deck name, ResolvePath) when it loads at exactly
// twice the 1x size, marked with device pixel ratio 2 so it takes the same
// room; otherwise, silently, oneX. At ratio 1 the twin is never looked up.
QImage PreferTwin(const QImage& oneX, std::string_view name, qreal ratio);

}  // namespace ovlanta
