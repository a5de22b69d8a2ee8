#pragma once
// Why a deck picture could not be shown. The loaders find the kind; it
// travels up unchanged to the one place that words it for the user.

namespace ovlanta {

enum class PictureFault {
    None,
    NotFound,  // no file under that name
    NoAccess,  // there, but not readable by the user
    NotAFile,  // a folder or a device under that name
    NotJpeg,   // not a JPEG picture (by its name or its first bytes)
    TooLarge,  // a file or a picture over the deck's limits
    NoMemory,  // not enough memory to hold it
    Damaged,   // a JPEG picture that cannot be decoded, or a file that cannot be read
};

}  // namespace ovlanta
