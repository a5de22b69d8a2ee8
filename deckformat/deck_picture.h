#pragma once
// A deck picture read and decoded, or the kind of fault that stopped it. The
// kinds travel up unchanged to the one place that words them for the user.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deckformat/picture_fault.h"
#include "media/jpeg_decode.h"

namespace ovlanta {

// True for ".jpg" and ".jpeg" in any case, as the window's picture controls
// choose the format by the name.
bool HasJpegExtension(std::string_view path);

// The bytes of the picture file at path (a file-system path, already
// resolved): its name must say JPEG and it must be a readable regular file
// within kMaxDeckFileBytes. detail is an English reason for logs and the
// checker.
PictureFault ReadPictureFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                             std::string& detail);

// Decodes a picture file's bytes within the deck's picture limits.
PictureFault DecodePicture(const std::vector<std::uint8_t>& bytes, DecodedPicture& picture,
                           std::string& detail);

// Both of the above.
PictureFault LoadPicture(const std::string& path, DecodedPicture& picture, std::string& detail);

}  // namespace ovlanta
