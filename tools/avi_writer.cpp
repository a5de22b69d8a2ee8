/*
 * Serialises a PalettedClip into a complete RIFF AVI held in memory. Each frame is first packed
 * either as uncompressed bottom-up rows or as RLE8. ByteWriter then lays out the hdrl list (avih,
 * one video stream's strh, and a strf bitmap header followed by the 256-entry palette), the movi
 * list of frame chunks, and optionally an idx1 index. ByteWriter writes little-endian values and
 * back-patches sizes: Open reserves a size slot and Close fills it, so every Open needs a matching
 * Close in nested order. The largest packed frame sets all the buffer-size fields.
 */
#include "tools/avi_writer.h"

#include <algorithm>

#include "media/file_bytes.h"
#include "tools/jpeg_encode.h"

namespace ovlanta {
namespace {

// The avih flag meaning the file carries an idx1 index.
constexpr std::uint32_t kAvifHasIndex = 0x10;
// Each frame is packed on its own, so every idx1 entry is marked as a keyframe.
constexpr std::uint32_t kAviifKeyframe = 0x10;

class ByteWriter {
  public:
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    // The low half is written first, so 0x11223344 is written as the bytes 44 33 22 11.
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Four(const char* fourcc) { bytes.insert(bytes.end(), fourcc, fourcc + 4); }
    void Append(const std::vector<std::uint8_t>& data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    // Starts a chunk (or a LIST/RIFF with its type) and returns where its size goes.
    std::size_t Open(const char* id, const char* listType = nullptr) {
        Four(id);
        // Position of the size placeholder, which is what Close needs later.
        const std::size_t at = bytes.size();
        U32(0);
        if (listType) Four(listType);
        return at;
    }
    void Close(std::size_t sizeAt) {
        // The size counts everything after the size field, including a list type. For example, an
        // id at bytes 0 to 3, the size at 4, and 6 data bytes give bytes.size() 14, so the size is
        // 14-4-4 = 6.
        const auto size = static_cast<std::uint32_t>(bytes.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i) bytes[sizeAt + i] = static_cast<std::uint8_t>(size >> (8 * i));
        // The pad byte is added only after the size is patched, so the size leaves it out.
        if (bytes.size() % 2) U8(0);  // chunks are word aligned; the pad byte is not counted
    }
};

// Rows bottom to top, each padded to a multiple of four bytes.
std::vector<std::uint8_t> PackUncompressed(const std::vector<std::uint8_t>& frame, unsigned width,
                                           unsigned height) {
    // Rounds width up to a multiple of four; a width of 53 gives a stride of 56.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    std::vector<std::uint8_t> out(stride * height, 0);
    for (unsigned y = 0; y < height; ++y) {
        // Output row y takes source row height-1-y, which flips the top-down input into bottom-up
        // storage.
        const std::size_t srcRow = static_cast<std::size_t>(height - 1 - y) * width;
        std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(srcRow), width,
                    out.begin() + static_cast<std::ptrdiff_t>(y * stride));
    }
    return out;
}

std::size_t RunLength(const std::uint8_t* row, std::size_t at, std::size_t width) {
    // Always at least 1, and capped at 255 so the count fits in one byte.
    std::size_t n = 1;
    while (at + n < width && n < 255 && row[at + n] == row[at]) ++n;
    return n;
}

void EncodeRleRow(const std::uint8_t* row, std::size_t width, std::vector<std::uint8_t>& out) {
    std::size_t x = 0;
    while (x < width) {
        const std::size_t run = RunLength(row, x, width);
        // A run of three or more identical bytes becomes an encoded pair of count and value.
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        // Gather literal bytes until a run worth encoding starts.
        std::size_t end = x;
        // Literal gathering stops at the row's end, at 255 bytes, or where a run of three or more
        // begins.
        while (end < width && end - x < 255) {
            if (RunLength(row, end, width) >= 3) break;
            ++end;
        }
        const std::size_t count = end - x;
        // For example, two leftover bytes A and B are written as 01 A 01 B, that is two runs of
        // length 1.
        if (count < 3) {
            // Absolute mode needs at least three bytes (0,1 and 0,2 are escapes).
            for (std::size_t i = x; i < end; ++i) {
                out.push_back(1);
                out.push_back(row[i]);
            }
        } else {
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(count));
            out.insert(out.end(), row + x, row + end);
            if (count % 2) out.push_back(0);  // absolute runs end on a word boundary
        }
        x = end;
    }
}

// Each row is encoded bottom-up, and the end-of-bitmap code 0,1 ends the frame.
std::vector<std::uint8_t> PackRle8(const std::vector<std::uint8_t>& frame, unsigned width,
                                   unsigned height) {
    std::vector<std::uint8_t> out;
    for (unsigned y = 0; y < height; ++y) {
        const std::uint8_t* row = frame.data() + static_cast<std::size_t>(height - 1 - y) * width;
        EncodeRleRow(row, width, out);
        // End of line, 0,0, goes only between rows; after the last row the end-of-bitmap code
        // takes its place.
        if (y + 1 < height) {
            out.push_back(0);  // end of line
            out.push_back(0);
        }
    }
    out.push_back(0);  // end of bitmap
    out.push_back(1);
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeAvi(const PalettedClip& clip) {
    const std::size_t pixels = static_cast<std::size_t>(clip.width) * clip.height;
    std::vector<std::vector<std::uint8_t>> chunks;
    std::size_t largest = 0;
    for (const auto& frame : clip.frames) {
        // Copied so that padding never changes the caller's clip.
        std::vector<std::uint8_t> source = frame;
        source.resize(pixels, 0);  // a short frame is padded rather than read past its end
        chunks.push_back(clip.rle8 ? PackRle8(source, clip.width, clip.height)
                                   : PackUncompressed(source, clip.width, clip.height));
        largest = std::max(largest, chunks.back().size());
    }
    const auto frameCount = static_cast<std::uint32_t>(chunks.size());
    // Stream 0's chunk id: '00dc' for compressed frames, '00db' for uncompressed ones.
    const char* chunkId = clip.rle8 ? "00dc" : "00db";
    // Frame rate is rate divided by scale, so 111111 microseconds per frame gives 1000000/111111,
    // about 9 frames a second.
    const std::uint32_t rate = 1000000;
    const std::uint32_t scale = clip.microSecPerFrame;

    ByteWriter w;
    const std::size_t riff = w.Open("RIFF", "AVI ");
    const std::size_t hdrl = w.Open("LIST", "hdrl");
    const std::size_t avih = w.Open("avih");
    w.U32(clip.microSecPerFrame);
    // Maximum bytes per second, estimated as the largest frame times frames per second. For
    // example, largest 2000 and scale 100000 give 20000. A zero scale writes 0 rather than
    // dividing by zero.
    w.U32(static_cast<std::uint32_t>(scale ? largest * rate / scale : 0));
    w.U32(0);  // padding granularity
    w.U32(clip.withIndex ? kAvifHasIndex : 0);
    w.U32(frameCount);
    w.U32(0);  // initial frames
    w.U32(1);  // streams
    w.U32(static_cast<std::uint32_t>(largest));
    w.U32(clip.width);
    w.U32(clip.height);
    // The four reserved DWORDs of avih.
    for (int i = 0; i < 4; ++i) w.U32(0);
    w.Close(avih);

    const std::size_t strl = w.Open("LIST", "strl");
    const std::size_t strh = w.Open("strh");
    w.Four("vids");
    if (clip.rle8)
        w.Four("mrle");
    else
        w.Four("DIB ");
    w.U32(0);  // flags
    w.U16(0);  // priority
    w.U16(0);  // language
    w.U32(0);  // initial frames
    w.U32(scale);
    w.U32(rate);
    w.U32(0);  // start
    w.U32(frameCount);
    w.U32(static_cast<std::uint32_t>(largest));
    w.U32(0xFFFFFFFFu);  // quality: default
    w.U32(0);            // sample size: varies
    // Frame rectangle: left and top are 0, then right and bottom are the clip's width and height,
    // truncated to 16 bits.
    w.U16(0);
    w.U16(0);
    w.U16(static_cast<std::uint16_t>(clip.width));
    w.U16(static_cast<std::uint16_t>(clip.height));
    w.Close(strh);

    const std::size_t strf = w.Open("strf");
    // The size of the bitmap header itself, 40 bytes.
    w.U32(40);
    w.U32(clip.width);
    w.U32(clip.height);  // positive: bottom-up rows
    // One plane and 8 bits per pixel, because pixels are palette indices.
    w.U16(1);
    w.U16(8);
    // Compression 1 is RLE8 and 0 is uncompressed RGB, matching the 'mrle' or 'DIB ' handler
    // above.
    w.U32(clip.rle8 ? 1 : 0);
    w.U32(static_cast<std::uint32_t>(largest));
    w.U32(0);
    w.U32(0);
    // All 256 colours are used, and 0 means all of them are important.
    w.U32(256);
    w.U32(0);
    // Each palette entry is stored as blue, green, red, then a zero byte, taken from 0x00RRGGBB.
    for (const std::uint32_t rgb : clip.palette) {
        w.U8(static_cast<std::uint8_t>(rgb));
        w.U8(static_cast<std::uint8_t>(rgb >> 8));
        w.U8(static_cast<std::uint8_t>(rgb >> 16));
        w.U8(0);
    }
    w.Close(strf);
    // Lists close from the inside out, so each outer size already includes its children and their
    // padding.
    w.Close(strl);
    w.Close(hdrl);

    const std::size_t movi = w.Open("LIST", "movi");
    // Offsets count from the 'movi' fourcc, so the first frame chunk's offset is 4.
    const std::size_t moviType = movi + 4;  // idx1 offsets count from the 'movi' type
    std::vector<std::uint32_t> offsets;
    for (const auto& chunk : chunks) {
        // Taken before Open, so each offset points at the chunk's id.
        offsets.push_back(static_cast<std::uint32_t>(w.bytes.size() - moviType));
        const std::size_t at = w.Open(chunkId);
        w.Append(chunk);
        w.Close(at);
    }
    w.Close(movi);

    if (clip.withIndex) {
        const std::size_t idx1 = w.Open("idx1");
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            w.Four(chunkId);
            w.U32(kAviifKeyframe);
            w.U32(offsets[i]);
            // The index records the unpadded data size.
            w.U32(static_cast<std::uint32_t>(chunks[i].size()));
        }
        w.Close(idx1);
    }
    // The RIFF size is patched last, once every byte after it is in place.
    w.Close(riff);
    return w.bytes;
}

bool WriteAviFile(const std::string& path, const PalettedClip& clip) {
    // Returns whatever WriteFile reports.
    return WriteFile(path, EncodeAvi(clip));
}

}  // namespace ovlanta
