// The worst a deck file can cost within each limit, and what a file just
// past it costs before it is refused: the decoder at the largest picture
// and the most scans allowed, the text reader at the byte and line limits,
// and the first line of a huge file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deckformat/decode_limits.h"
#include "deckformat/text_file.h"
#include "media/jpeg_decode.h"
#include "tools/jpeg_encode.h"
#include "tools/jpeg_scan_bomb.h"

namespace ovlanta {
namespace {

void Decode(benchmark::State& state, const std::vector<std::uint8_t>& file, bool decodes) {
    for (auto _ : state) {
        DecodedPicture picture;
        std::string error;
        if (DecodeJpeg(file.data(), file.size(), picture, error, kDeckPictureLimits) != decodes) {
            state.SkipWithError(error.empty() ? "decoded a picture over the limits"
                                              : error.c_str());
            break;
        }
        benchmark::DoNotOptimize(picture.rgb.data());
    }
}

// Each side at the limit, a noisy colour picture, so every block has content.
void BM_DecodeLargestPicture(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(600 * 1088 * 3);
    unsigned seed = 1;
    for (auto& p : pixels) p = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    Decode(state, EncodeJpeg(pixels, 600, 1088, JpegColor::Rgb), true);
}
BENCHMARK(BM_DecodeLargestPicture)->Unit(benchmark::kMillisecond);

void BM_DecodeMostScansAllowed(benchmark::State& state) {
    Decode(state,
           JpegScanBomb(600, 1088, static_cast<unsigned>(kMaxPictureScanPixels / (600 * 1088)) - 1),
           true);
}
BENCHMARK(BM_DecodeMostScansAllowed)->Unit(benchmark::kMillisecond);

void BM_RefuseScanBomb(benchmark::State& state) {
    Decode(state, JpegScanBomb(1024, 1024, 10000), false);
}
BENCHMARK(BM_RefuseScanBomb)->Unit(benchmark::kMillisecond);

// A folder made the working directory while it lives.
class TextDir {
  public:
    TextDir() : old_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ovlanta-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        std::filesystem::current_path(dir_);
    }
    ~TextDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TextDir(const TextDir&) = delete;
    TextDir& operator=(const TextDir&) = delete;

  private:
    std::filesystem::path old_, dir_;
};

// Windows-1251 text at both limits: every byte decodes to two of UTF-8.
void BM_ReadTextAtTheLimits(benchmark::State& state) {
    const TextDir dir;
    std::string line(kMaxTextBytes / kMaxTextLines - 2, '\xE0');
    std::ofstream file("t.txt", std::ios::binary);
    for (std::size_t i = 0; i < kMaxTextLines; ++i) file << line << "\r\n";
    file.close();
    for (auto _ : state) {
        const auto lines = ReadTextLines("t.txt");
        if (!lines || lines->size() != kMaxTextLines) {
            state.SkipWithError("the text at the limits was not read whole");
            break;
        }
    }
}
BENCHMARK(BM_ReadTextAtTheLimits)->Unit(benchmark::kMillisecond);

void BM_ReadFirstLineOfAGigabyte(benchmark::State& state) {
    const TextDir dir;
    std::ofstream("t.txt", std::ios::binary) << "first\r\n";
    std::filesystem::resize_file("t.txt", std::uintmax_t{1} << 30);
    for (auto _ : state) benchmark::DoNotOptimize(ReadTextLines("t.txt", 1));
}
BENCHMARK(BM_ReadFirstLineOfAGigabyte)->Unit(benchmark::kMicrosecond);

void BM_RefuseTextOverTheLimit(benchmark::State& state) {
    const TextDir dir;
    std::ofstream("t.txt", std::ios::binary) << "a\r\n";
    std::filesystem::resize_file("t.txt", std::uintmax_t{500} << 20);
    for (auto _ : state) benchmark::DoNotOptimize(ReadTextLines("t.txt"));
}
BENCHMARK(BM_RefuseTextOverTheLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ovlanta
