#include "media/jpeg_decode.h"

#include <cstdint>

// The order matters: jpeglib.h needs FILE declared, and
// jerror.h's message list depends on jpeglib.h's configuration.
// clang-format off
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace ovlanta {
namespace {

// libjpeg reports errors through error_exit, which must not return; we jump
// back to the decoding routine instead of letting it call exit().
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool damaged = false;  // a warning that means the data is cut short or corrupt
    bool tooManyScans = false;
    int code = 0;  // libjpeg's message code of the error that stopped it
    char message[JMSG_LENGTH_MAX] = {};
};

void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->code = info->err->msg_code;
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

bool IsDamageWarning(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
            return true;
        default:
            return false;
    }
}

// Warnings are not printed; the ones that mean a damaged picture are kept.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    ++info->err->num_warnings;
    if (!manager->damaged && IsDamageWarning(info->err->msg_code)) {
        manager->damaged = true;
        info->err->format_message(info, manager->message);
    }
}

// libjpeg hands the progress callback only its own part: the limits ride after it.
struct ProgressManager {
    jpeg_progress_mgr pub{};
    JpegLimits limits;
};

struct DecodeState {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    ProgressManager progress{};
    bool created = false;
};

// Each scan is a pass over every pixel: a large picture gets fewer of them.
int MaxScans(const jpeg_decompress_struct& cinfo, const JpegLimits& limits) {
    const std::uint64_t pixels = std::uint64_t{cinfo.image_width} * cinfo.image_height;
    const auto most = static_cast<std::uint64_t>(std::max(limits.maxScans, 0));
    const std::uint64_t byWork = pixels ? limits.maxScanPixels / pixels : most;
    return static_cast<int>(std::min<std::uint64_t>(most, byWork));
}

// Called by libjpeg as it goes; stops a progressive picture through the error
// path as soon as it starts a scan beyond the limit.
void OnProgress(j_common_ptr info) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(info);
    const auto* progress = reinterpret_cast<const ProgressManager*>(cinfo->progress);
    if (cinfo->progressive_mode && cinfo->input_scan_number > MaxScans(*cinfo, progress->limits)) {
        auto* manager = reinterpret_cast<ErrorManager*>(info->err);
        manager->tooManyScans = true;
        std::longjmp(manager->jump, 1);
    }
}

// Reads the header and picks the output colour space. No C++ object with a
// destructor lives in this frame, so a longjmp out of libjpeg is safe.
bool ReadHeader(DecodeState& s, const std::uint8_t* data, std::size_t size) {
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = OnError;
    s.err.pub.emit_message = OnMessage;
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    // A progressive picture keeps all its coefficients; bound what libjpeg may take.
    s.cinfo.mem->max_memory_to_use = s.progress.limits.maxDecoderBytes;
    s.progress.pub.progress_monitor = OnProgress;
    s.cinfo.progress = &s.progress.pub;
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s.cinfo, TRUE);
    return true;
}

unsigned char Mix(unsigned a, unsigned b) {
    return static_cast<unsigned char>((a * b + 127) / 255);
}

// Fills out (width * height * 3 bytes, already sized) from the scanlines.
bool ReadPixels(DecodeState& s, std::uint8_t* out) {
    if (setjmp(s.err.jump)) return false;
    const J_COLOR_SPACE space = s.cinfo.jpeg_color_space;
    if (space == JCS_GRAYSCALE)
        s.cinfo.out_color_space = JCS_GRAYSCALE;
    else if (space == JCS_CMYK || space == JCS_YCCK)
        s.cinfo.out_color_space = JCS_CMYK;
    else
        s.cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&s.cinfo);
    const unsigned width = s.cinfo.output_width;
    const int components = s.cinfo.output_components;
    JSAMPARRAY row = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo),
                                                  JPOOL_IMAGE, width * components, 1);
    // Adobe writes CMYK inverted (0 = full ink); without its marker take them as plain.
    const bool inverted = s.cinfo.saw_Adobe_marker;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        std::uint8_t* dst = out + static_cast<std::size_t>(s.cinfo.output_scanline) * width * 3;
        if (jpeg_read_scanlines(&s.cinfo, row, 1) != 1) return false;
        const JSAMPLE* src = row[0];
        for (unsigned x = 0; x < width; ++x, dst += 3) {
            if (components == 1) {
                dst[0] = dst[1] = dst[2] = src[x];
            } else if (components == 3) {
                dst[0] = src[3 * x];
                dst[1] = src[3 * x + 1];
                dst[2] = src[3 * x + 2];
            } else {
                const JSAMPLE* p = src + 4 * x;
                const unsigned k = inverted ? p[3] : 255u - p[3];
                for (int c = 0; c < 3; ++c) dst[c] = Mix(inverted ? p[c] : 255u - p[c], k);
            }
        }
        if (s.err.damaged) return false;  // no point decoding the rest of a damaged picture
    }
    jpeg_finish_decompress(&s.cinfo);
    return !s.err.damaged;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedPicture& out, std::string& error,
                const JpegLimits& limits, JpegFault* fault) {
    out = DecodedPicture{};
    JpegFault kind = JpegFault::None;
    const auto done = [&](bool ok) {
        if (fault) *fault = ok ? JpegFault::None : kind;
        return ok;
    };
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        error = "not a JPEG picture";
        kind = JpegFault::NotJpeg;
        return done(false);
    }
    DecodeState state;
    state.progress.limits = limits;
    bool ok = ReadHeader(state, data, size);
    // libjpeg stops with this code both when the system has no memory left
    // and when a picture asks for more than max_memory_to_use.
    const auto libjpegFault = [&] {
        return state.err.code == JERR_OUT_OF_MEMORY ? JpegFault::NoMemory : JpegFault::Damaged;
    };
    if (!ok) {
        error = std::string("JPEG error: ") + state.err.message;
        kind = libjpegFault();
    } else {
        const unsigned width = state.cinfo.image_width;
        const unsigned height = state.cinfo.image_height;
        const int components = state.cinfo.num_components;
        const std::string dimensions = std::to_string(width) + " x " + std::to_string(height);
        if (width == 0 || height == 0) {
            error = "unsupported picture size " + dimensions;
            kind = JpegFault::Damaged;
            ok = false;
        } else if (width > limits.maxSide || height > limits.maxSide ||
                   std::uint64_t{width} * height > limits.maxPixels) {
            error = "picture too large: " + dimensions;
            kind = JpegFault::TooLarge;
            ok = false;
        } else if (components != 1 && components != 3 && components != 4) {
            error = "unsupported number of colour components " + std::to_string(components);
            kind = JpegFault::Damaged;
            ok = false;
        } else {
            out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
            ok = ReadPixels(state, out.rgb.data());
            if (ok) {
                out.width = width;
                out.height = height;
            } else if (state.err.tooManyScans) {
                error = "picture too large: more than " +
                        std::to_string(MaxScans(state.cinfo, limits)) + " scans";
                kind = JpegFault::TooLarge;
            } else if (state.err.message[0]) {
                error = std::string("JPEG error: ") + state.err.message;
                kind = libjpegFault();
            } else {
                error = "JPEG error: cannot read the picture data";
                kind = JpegFault::Damaged;
            }
        }
    }
    if (state.created) jpeg_destroy_decompress(&state.cinfo);
    if (!ok) out = DecodedPicture{};
    return done(ok);
}

bool ReadJpegSize(const std::uint8_t* data, std::size_t size, unsigned& width, unsigned& height) {
    width = height = 0;
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    DecodeState state;
    // Only the header is read: its markers are small, nothing is decoded.
    constexpr JpegLimits kHeaderOnly{65535, UINT64_MAX, 1000, UINT64_MAX, 16L * 1024 * 1024};
    state.progress.limits = kHeaderOnly;
    const bool ok = ReadHeader(state, data, size);
    if (ok) {
        width = state.cinfo.image_width;
        height = state.cinfo.image_height;
    }
    if (state.created) jpeg_destroy_decompress(&state.cinfo);
    return ok && width > 0 && height > 0;
}

}  // namespace ovlanta
