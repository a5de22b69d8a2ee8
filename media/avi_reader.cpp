/*
 * Turns a RIFF AVI held in memory into decoded ARGB frames. ReadAvi walks the top-level chunks
 * with ForEachChunk and hands the hdrl list to ParseHeaders, which passes each strl list to
 * ParseStreamList and the video strf to ParseFormat. It also keeps the first movi list and idx1
 * chunk, and all of this lands in one Parsed record. Frame spans then come from idx1 through
 * ReadIndex, or from a scan of movi when there is no usable index. Frames are decoded in file
 * order onto one shared canvas, which is copied out after each frame, and FrameDuration picks the
 * interval.
 */
#include "media/avi_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "media/avi_frames.h"
#include "media/file_bytes.h"

namespace ovlanta {
namespace {

// When the headers give no usable frame interval.
constexpr std::uint32_t kDefaultMicroSecPerFrame = 100000;
// Bounds how deep ScanMovi descends into nested 'rec ' lists; a deeper list is skipped, not
// treated as an error.
constexpr int kMaxListDepth = 4;

// Little-endian reads; the caller must already have checked that 2 or 4 bytes exist at p.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
// Reads 4 bytes at p, so the caller must ensure they are inside the buffer.
bool Is(const std::uint8_t* p, const char* fourcc) {
    return std::memcmp(p, fourcc, 4) == 0;
}

// Renders a compression code for error text, lowest byte first as the bytes appear in the file;
// unprintable bytes become '?'.
std::string FourccText(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(v >> (8 * i));
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

// A half-open byte range of the whole file buffer, so offsets stay absolute at every nesting
// level.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last byte
};

// Walks the chunks of [span) calling visit(id, data span); stops with false
// when a chunk claims more bytes than its parent holds.
template <typename Visit>
bool ForEachChunk(const std::uint8_t* data, Span span, Visit&& visit) {
    // Each chunk is a 4-byte id, a 4-byte little-endian size, the data, and one pad byte when the
    // size is odd; a tail shorter than 8 bytes is ignored.
    std::size_t pos = span.begin;
    while (pos + 8 <= span.end) {
        const std::uint32_t size = U32(data + pos + 4);
        // Written as a subtraction so a huge size cannot overflow; the loop test guarantees pos +
        // 8 <= span.end.
        if (size > span.end - pos - 8) return false;
        // A false from visit also ends the walk with false, so callers keep their own problem
        // string to tell that apart from an overrun.
        if (!visit(data + pos, Span{pos + 8, pos + 8 + size})) return false;
        // A missing pad byte after the last chunk only pushes pos one past the end, and the loop
        // then stops.
        pos += 8 + std::size_t{size} + (size & 1);
    }
    return true;
}

// State gathered across the header walk and read back by ReadAvi and FrameDuration; the have*
// flags record which required parts were found.
struct Parsed {
    bool haveMain = false;
    std::uint32_t mainMicroSec = 0;
    bool haveVideo = false;
    // Position of the first video stream among all strl lists, counting from 0; it selects the two
    // digits of the frame chunk ids.
    int videoStream = -1;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    avi::FrameFormat format;
    std::optional<std::uint32_t> badCompression;
    int streams = 0;
    std::optional<Span> movi;  // begins at the 'movi' type
    std::optional<Span> idx1;
    AviLimits limits;
};

// Reads a BITMAPINFOHEADER; its first dword is the header size, which must be at least 40 and
// inside the chunk, and the palette starts right after it.
std::string ParseFormat(const std::uint8_t* data, Span s, Parsed& out) {
    const std::size_t size = s.end - s.begin;
    const std::uint8_t* p = data + s.begin;
    if (size < 40 || U32(p) < 40 || U32(p) > size) return "bad video format header";
    const auto width = static_cast<std::int32_t>(U32(p + 4));
    const auto height = static_cast<std::int32_t>(U32(p + 8));
    avi::FrameFormat& f = out.format;
    f.bitCount = U16(p + 14);
    f.compression = U32(p + 16);
    // A negative height marks top-down rows; INT32_MIN is refused because std::abs of it
    // overflows.
    if (width <= 0 || height == 0 || height == INT32_MIN ||
        static_cast<std::uint32_t>(width) > out.limits.maxSide ||
        static_cast<std::uint32_t>(std::abs(height)) > out.limits.maxSide)
        return "unsupported frame size " + std::to_string(width) + " x " + std::to_string(height);
    f.width = static_cast<unsigned>(width);
    f.height = static_cast<unsigned>(std::abs(height));
    f.topDown = height < 0;
    if (f.bitCount <= 8 && f.bitCount > 0) {
        const std::uint32_t used = U32(p + 32);
        // A used-colour count of 0 means 2^bitCount entries, so an 8-bit frame with 0 wants 256, a
        // 4-bit one 16.
        const std::size_t wanted = used ? std::min<std::size_t>(used, 256) : (1u << f.bitCount);
        // Only entries the chunk really holds are read: with a 40-byte header in a 1064-byte
        // chunk, (1064 - 40) / 4 = 256.
        const std::size_t present = (size - U32(p)) / 4;
        const std::uint8_t* entry = p + U32(p);
        f.palette.fill(0xFF000000u);  // entries the file leaves out are black
        // Entries are stored blue, green, red, reserved.
        for (std::size_t i = 0; i < std::min(wanted, present); ++i, entry += 4)
            f.palette[i] = 0xFF000000u | (std::uint32_t{entry[2]} << 16) |
                           (std::uint32_t{entry[1]} << 8) | entry[0];
    }
    out.haveFormat = true;
    return {};
}

std::string ParseStreamList(const std::uint8_t* data, Span list, Parsed& out) {
    // Every strl list is counted, including those after the video one, so the index matches the
    // stream number in chunk ids.
    const int stream = out.streams++;
    if (out.haveVideo) return {};  // the first video stream is the clip
    bool video = false;
    std::string problem;
    const bool ok = ForEachChunk(data, list, [&](const std::uint8_t* chunk, Span s) {
        // In strh the type is at offset 0, scale at 20 and rate at 24; the 36-byte minimum covers
        // those reads.
        if (Is(chunk, "strh") && s.end - s.begin >= 36) {
            video = Is(data + s.begin, "vids");
            if (video) {
                out.scale = U32(data + s.begin + 20);
                out.rate = U32(data + s.begin + 24);
            }
        } else if (Is(chunk, "strf") && video) {
            problem = ParseFormat(data, s, out);
        }
        return problem.empty();
    });
    if (!problem.empty()) return problem;
    // A false walk with no problem set can only be a chunk overrunning the list.
    if (!ok) return "stream header runs past its list";
    if (video) {
        out.haveVideo = true;
        out.videoStream = stream;
    }
    return {};
}

std::string ParseHeaders(const std::uint8_t* data, Span list, Parsed& out) {
    std::string problem;
    const bool ok = ForEachChunk(data, list, [&](const std::uint8_t* chunk, Span s) {
        // avih's first dword is the frame interval in microseconds.
        if (Is(chunk, "avih") && s.end - s.begin >= 40) {
            out.haveMain = true;
            out.mainMicroSec = U32(data + s.begin);
        } else if (Is(chunk, "LIST") && s.end - s.begin >= 4 && Is(data + s.begin, "strl")) {
            problem = ParseStreamList(data, Span{s.begin + 4, s.end}, out);
        }
        return problem.empty();
    });
    if (!problem.empty()) return problem;
    return ok ? std::string() : "header list runs past its end";
}

// Frame chunk ids are two decimal digits of the stream number then 'db' or 'dc'; stream 3 matches
// "03db" and "03dc".
bool IsFrameChunk(const std::uint8_t* id, int stream) {
    return id[0] == '0' + stream / 10 && id[1] == '0' + stream % 10 && id[2] == 'd' &&
           (id[3] == 'b' || id[3] == 'c');
}

// Frame chunks in movi order, descending into 'rec ' lists.
bool ScanMovi(const std::uint8_t* data, Span span, int stream, int depth,
              std::vector<Span>& frames) {
    // LIST chunks other than 'rec ' are skipped whole, and so are other streams' chunks; a false
    // result means some chunk overran its parent at any level.
    return ForEachChunk(data, span, [&](const std::uint8_t* chunk, Span s) {
        if (Is(chunk, "LIST")) {
            if (depth < kMaxListDepth && s.end - s.begin >= 4 && Is(data + s.begin, "rec "))
                return ScanMovi(data, Span{s.begin + 4, s.end}, stream, depth + 1, frames);
            return true;
        }
        if (IsFrameChunk(chunk, stream)) frames.push_back(s);
        return true;
    });
}

// Frame chunks from idx1; false when any entry for the stream does not point
// at a matching chunk inside movi (the caller then scans movi instead).
bool ReadIndex(const std::uint8_t* data, Span idx1, Span movi, int stream,
               std::vector<Span>& frames) {
    // The base is fixed by the first matching entry and every later entry must fit with the same
    // base.
    std::optional<std::size_t> base;
    // Each idx1 entry is 16 bytes: chunk id, flags, offset, length; entries for other streams are
    // skipped.
    for (std::size_t at = idx1.begin; at + 16 <= idx1.end; at += 16) {
        const std::uint8_t* entry = data + at;
        if (!IsFrameChunk(entry, stream)) continue;
        const std::uint32_t offset = U32(entry + 8);
        const std::uint32_t length = U32(entry + 12);
        auto fits = [&](std::size_t b) {
            const std::size_t chunk = b + offset;
            // The target must lie in movi with room for an 8-byte header, carry the entry's id and
            // a size equal to the entry's length, and its data must fit before movi's end.
            return chunk >= movi.begin && chunk <= movi.end && movi.end - chunk >= 8 &&
                   std::memcmp(data + chunk, entry, 4) == 0 && U32(data + chunk + 4) == length &&
                   length <= movi.end - chunk - 8;
        };
        // Offsets count from the 'movi' type in most files, from the file start in some.
        if (!base) {
            // With base movi.begin an offset of 4 points at the first chunk after the 'movi' type.
            if (fits(movi.begin))
                base = movi.begin;
            else if (fits(0))
                base = 0;
            else
                return false;
        } else if (!fits(*base)) {
            // frames may already hold spans here; ReadAvi clears them before scanning movi.
            return false;
        }
        const std::size_t chunk = *base + offset;
        frames.push_back(Span{chunk + 8, chunk + 8 + length});
    }
    // An index with no entries for the stream yields false, so the caller scans movi instead.
    return !frames.empty();
}

// Tries avih's interval, then scale/rate from the stream header, then the fixed default; the
// default bypasses both lambdas.
std::uint32_t FrameDuration(const Parsed& p) {
    // Rejects 0 and anything over maxFrameMicroseconds, so the next source is tried.
    auto sane = [&p](std::uint64_t us) { return us > 0 && us <= p.limits.maxFrameMicroseconds; };
    // Faster than a screen shows is played at the screen's pace.
    auto shown = [&p](std::uint64_t us) {
        return static_cast<std::uint32_t>(
            std::max<std::uint64_t>(us, p.limits.minFrameMicroseconds));
    };
    if (sane(p.mainMicroSec)) return shown(p.mainMicroSec);
    if (p.rate > 0) {
        // Done in 64 bits; scale 1 and rate 25 give 1 * 1000000 / 25 = 40000 microseconds.
        const std::uint64_t us = std::uint64_t{p.scale} * 1000000u / p.rate;
        if (sane(us)) return shown(us);
    }
    return kDefaultMicroSecPerFrame;
}

}  // namespace

bool ReadAvi(const std::uint8_t* data, std::size_t size, unsigned maxFrames, AviClip& clip,
             std::string& error, const AviLimits& limits) {
    // Reset first so every failure leaves an empty clip.
    clip = AviClip{};
    if (!data || size < 12 || !Is(data, "RIFF") || !Is(data + 8, "AVI ")) {
        error = "not an AVI file";
        return false;
    }
    const std::uint32_t riffSize = U32(data + 4);
    // riffSize counts from offset 8, so it must cover the 4-byte 'AVI ' type and end inside the
    // buffer; size - 8 cannot wrap because size >= 12.
    if (riffSize < 4 || riffSize > size - 8) {
        error = "the file is truncated";
        return false;
    }
    Parsed parsed;
    parsed.limits = limits;
    std::string problem;
    // Bytes after the RIFF chunk are ignored. Only the first movi and idx1 are kept, while every
    // hdrl list is parsed.
    const bool walked = ForEachChunk(
        data, Span{12, 8 + std::size_t{riffSize}}, [&](const std::uint8_t* chunk, Span s) {
            if (Is(chunk, "LIST") && s.end - s.begin >= 4) {
                if (Is(data + s.begin, "hdrl"))
                    problem = ParseHeaders(data, Span{s.begin + 4, s.end}, parsed);
                else if (Is(data + s.begin, "movi") && !parsed.movi)
                    parsed.movi = s;
            } else if (Is(chunk, "idx1") && !parsed.idx1) {
                parsed.idx1 = s;
            }
            return problem.empty();
        });
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    if (!walked) {
        error = "a chunk runs past the end of the file";
        return false;
    }
    if (!parsed.haveMain || !parsed.haveVideo || !parsed.haveFormat) {
        // With a main header present, a missing video strh or missing strf both give "no video
        // stream".
        error = !parsed.haveMain ? "no AVI main header" : "no video stream";
        return false;
    }
    if (!avi::Supported(parsed.format)) {
        error =
            parsed.format.compression > 2
                ? "unsupported compression " + FourccText(parsed.format.compression)
                : "unsupported pixel format (" + std::to_string(parsed.format.bitCount) + " bits)";
        return false;
    }
    if (!parsed.movi) {
        error = "no frame data (movi)";
        return false;
    }
    std::vector<Span> frames;
    // A missing index, or one ReadIndex rejects, falls back to a scan of movi.
    if (!parsed.idx1 || !ReadIndex(data, *parsed.idx1, *parsed.movi, parsed.videoStream, frames)) {
        frames.clear();
        // Starts 4 bytes in, past the 'movi' list type.
        if (!ScanMovi(data, Span{parsed.movi->begin + 4, parsed.movi->end}, parsed.videoStream, 0,
                      frames)) {
            error = "a frame chunk runs past the end of the frame data";
            return false;
        }
    }
    if (frames.empty()) {
        error = "the clip has no frames";
        return false;
    }
    const avi::FrameFormat& format = parsed.format;
    const std::size_t pixels = std::size_t{format.width} * format.height;
    // With maxFrames 0 nothing is decoded, yet the call still succeeds with totalFrames set.
    const std::size_t count = std::min<std::size_t>(frames.size(), maxFrames);
    // Computed in 64 bits so the product cannot wrap before the limit check.
    if (std::uint64_t{pixels} * count > limits.maxDecodedPixels) {
        error = "the clip is too large";
        return false;
    }
    // RLE frames draw only what they encode, so untouched pixels show palette entry 0; for formats
    // above 8 bits the palette was never filled and stays zero.
    std::vector<std::uint32_t> canvas(pixels, format.palette[0]);
    for (std::size_t i = 0; i < count; ++i) {
        const Span s = frames[i];
        // An empty chunk repeats the previous frame.
        if (s.end > s.begin && !avi::DecodeFrame(format, data + s.begin, s.end - s.begin, canvas)) {
            error = "frame " + std::to_string(i + 1) + " is too short";
            // Drops frames already decoded so a failure leaves no partial clip.
            clip = AviClip{};
            return false;
        }
        // Stores a copy, so later frames keep drawing on the shared canvas.
        clip.frames.push_back(AviFrame{canvas});
    }
    clip.width = format.width;
    clip.height = format.height;
    clip.microSecPerFrame = FrameDuration(parsed);
    // Counts every frame chunk found, not only those decoded.
    clip.totalFrames = static_cast<std::uint32_t>(frames.size());
    error.clear();
    return true;
}

// maxFileBytes is passed to the file read; whichever step fails supplies the reason, prefixed with
// the path.
bool ReadAviFile(const std::string& path, unsigned maxFrames, AviClip& clip, std::string& error,
                 const AviLimits& limits) {
    clip = AviClip{};
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (ReadRegularFile(path, limits.maxFileBytes, bytes, problem) &&
        ReadAvi(bytes.data(), bytes.size(), maxFrames, clip, problem, limits))
        return true;
    error = path + ": " + problem;
    return false;
}

}  // namespace ovlanta
