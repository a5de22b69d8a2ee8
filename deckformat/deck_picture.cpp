/*
 * Reads and decodes deck pictures, turning the fault kinds of file reading and JPEG decoding into
 * PictureFault. LoadPicture runs ReadPictureFile, then DecodePicture only if the read succeeded,
 * and returns the first fault. The extension check comes before any file access, so a name without
 * a JPEG extension fails as NotJpeg without the file being opened.
 */
#include "deckformat/deck_picture.h"

#include "deckformat/deck_limits.h"
#include "deckformat/decode_limits.h"
#include "media/file_bytes.h"

namespace ovlanta {
namespace {

PictureFault FromFileFault(FileFault fault) {
    switch (fault) {
        case FileFault::None:
            return PictureFault::None;
        case FileFault::NotFound:
            return PictureFault::NotFound;
        case FileFault::NoAccess:
            return PictureFault::NoAccess;
        case FileFault::NotAFile:
            return PictureFault::NotAFile;
        case FileFault::TooLarge:
            return PictureFault::TooLarge;
        case FileFault::NoMemory:
            return PictureFault::NoMemory;
        case FileFault::ReadFailed:
            // ReadFailed, and any value outside the listed ones, falls through to Damaged.
            break;
    }
    return PictureFault::Damaged;
}

PictureFault FromJpegFault(JpegFault fault) {
    switch (fault) {
        case JpegFault::None:
            return PictureFault::None;
        case JpegFault::NotJpeg:
            return PictureFault::NotJpeg;
        case JpegFault::TooLarge:
            return PictureFault::TooLarge;
        case JpegFault::NoMemory:
            return PictureFault::NoMemory;
        case JpegFault::Damaged:
            // Damaged, and any unlisted value, falls through to Damaged.
            break;
    }
    return PictureFault::Damaged;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The extension after the name's last dot, lower-cased; empty without one.
std::string Extension(std::string_view path) {
    const auto dot = path.rfind('.');
    // Only '/' counts as a separator, since callers pass already resolved file-system paths;
    // "dir.d/file" gets no extension.
    const auto slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string extension(path.substr(dot + 1));
    // Lower-casing lets "CARD.JPG" pass as "jpg".
    for (char& c : extension) c = Lower(c);
    return extension;
}

}  // namespace

bool HasJpegExtension(std::string_view path) {
    const std::string extension = Extension(path);
    return extension == "jpg" || extension == "jpeg";
}

PictureFault ReadPictureFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                             std::string& detail) {
    // Clearing first means a refused or failed read leaves bytes empty.
    bytes.clear();
    if (!HasJpegExtension(path)) {
        const std::string extension = Extension(path);
        // For "face.png" this gives "unknown picture file extension (.png)".
        detail = "unknown picture file extension (" +
                 (extension.empty() ? std::string("none") : "." + extension) + ")";
        return PictureFault::NotJpeg;
    }
    FileFault fault = FileFault::None;
    if (!ReadRegularFile(path, kMaxDeckFileBytes, bytes, detail, &fault))
        return FromFileFault(fault);
    return PictureFault::None;
}

PictureFault DecodePicture(const std::vector<std::uint8_t>& bytes, DecodedPicture& picture,
                           std::string& detail) {
    JpegFault fault = JpegFault::None;
    if (!DecodeJpeg(bytes.data(), bytes.size(), picture, detail, kDeckPictureLimits, &fault))
        return FromJpegFault(fault);
    return PictureFault::None;
}

PictureFault LoadPicture(const std::string& path, DecodedPicture& picture, std::string& detail) {
    // Resetting first means a failure before decoding leaves an empty picture rather than an
    // earlier one.
    picture = DecodedPicture{};
    std::vector<std::uint8_t> bytes;
    if (const PictureFault fault = ReadPictureFile(path, bytes, detail);
        fault != PictureFault::None)
        return fault;
    return DecodePicture(bytes, picture, detail);
}

}  // namespace ovlanta
