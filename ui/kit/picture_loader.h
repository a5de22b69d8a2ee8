#pragma once
// Loads a picture file the way the window's picture controls do: the format
// is chosen by the extension, without regard to case (".jpg", ".jpeg").
// Each file is read and decoded once and kept while it stays unchanged and
// shown; what failed, and each picture's size, are kept while it is unchanged.
#include <QImage>
#include <QString>
#include <chrono>
#include <cstddef>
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
// `name` (found like every deck name, ResolvePath). The 1x file decides
// success and is the one reported. Above ratio 1 the twin is shown when it
// loads at exactly twice the 1x file's size, marked with device pixel ratio 2
// so it takes the same room; only then is the 1x file not decoded at all (its
// header must still be readable). At ratio 1 the twin is never looked up.
QImage LoadShownPicture(std::string_view name, qreal ratio, QString& error,
                        PictureFault* fault = nullptr);

// Memory the loader holds for no picture on view (decoded pictures no one
// else holds, bytes of files read): none once a command has ended, as it
// keeps a picture only while it is shown.
std::size_t PictureBytesHeldOffView();

// One command: while one lives, a file already looked at in it is taken as
// it was, so no file is read twice in a command. Between commands a file is
// taken as unchanged when its size and time stamps are, unless it was written
// so shortly before it was read (kPictureStampSlack; two seconds where time
// stamps are whole seconds) that a rewrite could keep them: such a file is
// read once more at each command and its bytes compared. Outside any command
// each call is a command of its own.
inline constexpr std::chrono::milliseconds kPictureStampSlack{100};
class PictureCommand {
  public:
    PictureCommand();
    ~PictureCommand();
    PictureCommand(const PictureCommand&) = delete;
    PictureCommand& operator=(const PictureCommand&) = delete;
};

}  // namespace ovlanta
