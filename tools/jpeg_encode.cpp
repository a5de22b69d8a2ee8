#include "tools/jpeg_encode.h"

#include <csetjmp>
#include <cstdlib>

// jpeglib.h needs FILE declared first.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace ovlanta {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

// Everything libjpeg touches after setjmp lives here, so nothing with a
// destructor sits between setjmp and longjmp.
struct EncodeState {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    std::vector<std::uint8_t> row;
};

bool Compress(EncodeState& s, const std::uint8_t* pixels, unsigned width, unsigned height,
              JpegColor color, int quality) {
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = OnError;
    s.err.pub.emit_message = OnMessage;
    if (setjmp(s.err.jump)) {
        jpeg_destroy_compress(&s.cinfo);
        return false;
    }
    jpeg_create_compress(&s.cinfo);
    jpeg_mem_dest(&s.cinfo, &s.buffer, &s.bufferSize);
    s.cinfo.image_width = width;
    s.cinfo.image_height = height;
    int components = 3;
    switch (color) {
        case JpegColor::Rgb:
            s.cinfo.input_components = 3;
            s.cinfo.in_color_space = JCS_RGB;
            break;
        case JpegColor::Grey:
            components = 1;
            s.cinfo.input_components = 1;
            s.cinfo.in_color_space = JCS_GRAYSCALE;
            break;
        case JpegColor::Cmyk:
            components = 4;
            s.cinfo.input_components = 4;
            s.cinfo.in_color_space = JCS_CMYK;
            break;
    }
    jpeg_set_defaults(&s.cinfo);
    if (color == JpegColor::Cmyk) {
        // Stored as plain CMYK with an Adobe marker; the values are inverted below.
        jpeg_set_colorspace(&s.cinfo, JCS_CMYK);
        s.cinfo.write_Adobe_marker = TRUE;
    }
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    jpeg_start_compress(&s.cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * components;
    std::vector<std::uint8_t>& row = s.row;
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        const std::uint8_t* src = pixels + stride * s.cinfo.next_scanline;
        for (std::size_t i = 0; i < stride; ++i)
            row[i] = color == JpegColor::Cmyk ? static_cast<std::uint8_t>(255 - src[i]) : src[i];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&s.cinfo, rows, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    jpeg_destroy_compress(&s.cinfo);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& pixels, unsigned width,
                                     unsigned height, JpegColor color, int quality) {
    const std::size_t components = color == JpegColor::Rgb ? 3 : color == JpegColor::Grey ? 1 : 4;
    if (width == 0 || height == 0 || width > 65500 || height > 65500 ||
        pixels.size() < static_cast<std::size_t>(width) * height * components)
        return {};
    EncodeState state;
    state.row.resize(static_cast<std::size_t>(width) * components);
    const bool ok = Compress(state, pixels.data(), width, height, color, quality);
    std::vector<std::uint8_t> out;
    if (ok && state.buffer) out.assign(state.buffer, state.buffer + state.bufferSize);
    std::free(state.buffer);
    return out;
}

}  // namespace ovlanta
