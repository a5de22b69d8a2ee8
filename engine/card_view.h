#pragma once
// The display operations the spread needs from the main window.
#include <stdexcept>
#include <string>

#include "deckformat/picture_fault.h"

namespace ovlanta {

// Thrown by a picture operation whose file cannot be loaded. The command that
// asked for the picture ends there; the window reports the error, worded by
// its kind.
class PictureError : public std::runtime_error {
  public:
    PictureError(std::string file, const std::string& reason, PictureFault fault)
        : std::runtime_error(reason), file_(std::move(file)), fault_(fault) {}
    const std::string& file() const { return file_; }
    PictureFault fault() const { return fault_; }

  private:
    std::string file_;
    PictureFault fault_;
};

class CardView {
  public:
    virtual ~CardView() = default;
    // place 1..22; card 1..22, or 0 for the back; file is the deck name of its
    // picture such as "card\01.jpg". May throw PictureError.
    virtual void ShowPlacePicture(int place, int card, const std::string& file) = 0;
    // card 1..22, or 0 for the back. May throw PictureError.
    virtual void ShowLargePicture(int card, const std::string& file) = 0;
    virtual void ClearReading() = 0;
    // Puts front in front of the reading on view (empty after ClearReading):
    // a draw's entry and the separator below it. UTF-8; CR LF pairs are line
    // breaks; the view scrolls to the top. The view needs no copy of the
    // reading to tell the new entry from the old ones.
    virtual void PrependReading(const std::string& front) = 0;
    virtual void EnableStart(bool enabled) = 0;
    virtual void EnableStop(bool enabled) = 0;
    // code 5..9
    virtual void CheckSpreadType(int code, bool checked) = 0;
    // Box with OK and no icon; file is the deck name of the file concerned,
    // shown as a second line. It returns at once, before the box is answered,
    // so the command that calls it has ended by the time anything else runs;
    // the main window stays enabled.
    virtual void Message(const std::string& text, const std::string& caption,
                         const std::string& file) = 0;
};

}  // namespace ovlanta
