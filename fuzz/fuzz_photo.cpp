// A journal photo on arbitrary bytes, the way the journal window takes one:
// header, limits, then a scaled decode into a thumbnail box and a large box.
// Freezes show as libFuzzer timeouts; a decoded picture must fit the box and
// come from a header within the limits.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "journal/journal.h"
#include "ui/journal/photo_image.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_photo: %s\n", what);
    std::abort();
}

void Check(const QByteArray& bytes, QSize box) {
    const ovlanta::DecodedPhoto photo = ovlanta::DecodePhoto(bytes, box);
    if (photo.image.isNull()) {
        if (photo.error.isEmpty()) Fail("refused without a reason");
        return;
    }
    if (!photo.error.isEmpty()) Fail("decoded with a reason to refuse");
    if (photo.size.width() > ovlanta::journal::kMaxPhotoSide ||
        photo.size.height() > ovlanta::journal::kMaxPhotoSide)
        Fail("a photo over the size limit decoded");
    if (photo.image.width() > box.width() || photo.image.height() > box.height())
        Fail("decoded larger than its box");
    if (photo.image.width() > photo.size.width() || photo.image.height() > photo.size.height())
        Fail("decoded larger than the photo");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(bytes, QSize(ovlanta::kPhotoThumbnailSide, ovlanta::kPhotoThumbnailSide));
    Check(bytes, QSize(1600, 1000));
    return 0;
}
