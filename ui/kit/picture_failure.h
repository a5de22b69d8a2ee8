#pragma once
// Why a picture could not be shown, in the user's language: the one place
// that words the loaders' fault kinds for the user.
#include <QString>

#include "deckformat/picture_fault.h"

namespace ovlanta {

// "файл не найден", "это не картинка JPEG" …
QString PictureFailureWords(PictureFault fault);

// The report's first line: which picture and why.
QString PictureFailureText(const QString& path, PictureFault fault);

}  // namespace ovlanta
