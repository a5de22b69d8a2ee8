#pragma once
// Why a picture could not be shown, in the user's language. The loaders
// below the window give their reasons in English for the log and the tests;
// the window tells the user in Russian what is wrong with which file.
#include <QString>

namespace ovlanta {

enum class PictureFailure {
    NotFound,  // no file under that name
    NoAccess,  // there, but not readable by the user
    NotAFile,  // a folder or a device under that name
    NotJpeg,   // not a JPEG picture (by its name or its first bytes)
    TooLarge,  // a file or a picture larger than the program takes
    NoMemory,  // not enough memory to show it
    Damaged,   // a JPEG picture that cannot be decoded
};

// Sorts a loader's reason for path. The file is looked at again for the
// cases the reason leaves open.
PictureFailure ClassifyPictureFailure(const QString& path, const QString& reason);

// "файл не найден", "это не картинка JPEG" …
QString PictureFailureWords(PictureFailure failure);

// The report's first line: which picture and why.
QString PictureFailureText(const QString& path, const QString& reason);

}  // namespace ovlanta
