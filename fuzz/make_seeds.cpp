// Writes the fuzzers' seed corpora: pictures and clips made with the project's
// encoders, interpretation texts in both encodings, deck names, help documents
// and help pages.
// Usage: fuzz_seeds OUTDIR [DECKDIR]  (DECKDIR: a sample deck to take files from)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "journal/backup_format.h"
#include "journal/journal.h"
#include "media/file_bytes.h"
#include "tools/avi_writer.h"
#include "tools/jpeg_encode.h"
#include "tools/jpeg_scan_bomb.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    if (!ovlanta::WriteFile((dir / name).string(), bytes)) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / name).c_str());
        std::exit(1);
    }
}

void PutText(const fs::path& dir, const std::string& name, const std::string& text) {
    Put(dir, name, Bytes(text.begin(), text.end()));
}

Bytes Pattern(unsigned w, unsigned h, unsigned components) {
    Bytes px(std::size_t{w} * h * components);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 5));
    return px;
}

void Jpegs(const fs::path& dir) {
    using ovlanta::JpegColor;
    const auto rgb = ovlanta::EncodeJpeg(Pattern(16, 16, 3), 16, 16, JpegColor::Rgb, 75);
    Put(dir, "rgb16.jpg", rgb);
    Put(dir, "grey13x7.jpg", ovlanta::EncodeJpeg(Pattern(13, 7, 1), 13, 7, JpegColor::Grey, 50));
    Put(dir, "cmyk8.jpg", ovlanta::EncodeJpeg(Pattern(8, 8, 4), 8, 8, JpegColor::Cmyk, 90));
    Put(dir, "card75x136.jpg",
        ovlanta::EncodeJpeg(Pattern(75, 136, 3), 75, 136, JpegColor::Rgb, 30));
    Put(dir, "truncated.jpg", Bytes(rgb.begin(), rgb.begin() + static_cast<long>(rgb.size() / 2)));
    // Small and quick to refuse, but mutations of its many scans reach the
    // scan limit and the progressive decoder's paths.
    Put(dir, "scan_bomb.jpg", ovlanta::JpegScanBomb(64, 64, 200));
}

ovlanta::PalettedClip Clip(unsigned w, unsigned h, unsigned frames) {
    ovlanta::PalettedClip clip;
    clip.width = w;
    clip.height = h;
    for (unsigned i = 0; i < 256; ++i) clip.palette[i] = i * 0x010101u;
    for (unsigned f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> px(std::size_t{w} * h);
        // Runs and single pixels, so RLE8 writes both kinds of packets.
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<std::uint8_t>(i % w < w / 2 ? f : (i * 7 + f) & 0xFF);
        clip.frames.push_back(std::move(px));
    }
    return clip;
}

void Avis(const fs::path& dir) {
    Put(dir, "raw.avi", ovlanta::EncodeAvi(Clip(8, 6, 4)));
    auto rle = Clip(13, 9, 5);
    rle.rle8 = true;
    Put(dir, "rle8.avi", ovlanta::EncodeAvi(rle));
    auto noIndex = Clip(5, 3, 2);
    noIndex.withIndex = false;
    Put(dir, "noindex.avi", ovlanta::EncodeAvi(noIndex));
}

void Texts(const fs::path& dir) {
    // "Шут" and "Маг" in Windows-1251, CR LF lines, a final line without a break.
    PutText(dir, "cp1251.txt", "\xD8\xF3\xF2 - \xED\xE0\xF7\xE0\xEB\xEE.\r\n\xCC\xE0\xE3\r\nend");
    PutText(dir, "utf8_bom.txt", "\xEF\xBB\xBF\xD0\xA8\xD1\x83\xD1\x82\nвторая строка\n");
    PutText(dir, "mixed_ends.txt",
            "a\r\nb\nc\rd\r\r\n\n\x1a"
            "after the end\r\n");
    PutText(dir, "undefined_byte.txt", "\x98\xC0\x98\r\n");
    PutText(dir, "empty.txt", "");
}

void Names(const fs::path& dir) {
    const char* names[] = {"card\\01.jpg",   "CARD\\010.JPG",    "text\\txt_1_5.txt",
                           "Help\\help.chm", "карты\\ШУТ.JPG",   "card\\loop\\loop\\01.jpg",
                           "..\\svecha.avi", "\\card\\0000.jpg", "card\\\\sub\\deep.TXT"};
    int i = 0;
    for (const char* n : names) PutText(dir, "name" + std::to_string(i++), n);
}

// Contents files as help compilers write them, and a small document
// compiled with chmcmd (fp-utils) when it is installed.
void Chms(const fs::path& dir) {
    const std::string entry =
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%s\">"
        "<param name=\"Local\" value=\"%s\"></OBJECT>\n";
    auto item = [&](const std::string& name, const std::string& local) {
        std::string out = entry;
        out.replace(out.find("%s"), 2, name);
        out.replace(out.find("%s"), 2, local);
        return out;
    };
    const std::string hhc = "<HTML><BODY><UL>" + item("Start", "index.html") + "<UL>" +
                            item("Second &amp; more", "sub\\second.html#part") + "</UL></UL>";
    PutText(dir, "contents_utf8.hhc",
            "<meta charset=\"utf-8\">" + hhc +
                item("\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B", "c.html"));
    PutText(dir, "contents_cp1251.hhc", hhc + item("\xCA\xE0\xF0\xF2\xFB", "c.html"));

    const fs::path project =
        fs::temp_directory_path() / ("fuzz-seeds-chm-" + std::to_string(::getpid()));
    fs::create_directories(project);
    PutText(project, "doc.hhc", hhc);
    PutText(project, "index.html",
            "<html><head><title>Start</title><link rel=\"stylesheet\" href=\"s.css\"></head>"
            "<body><p><a href=\"sub/second.html\">next</a><img src=\"p.png\"></p></body></html>");
    fs::create_directories(project / "sub");
    PutText(project / "sub", "second.html", "<html><body><p id=\"part\">second</p></body></html>");
    PutText(project, "s.css", "p { color: red; }");
    PutText(project, "doc.hhp",
            "[OPTIONS]\nCompiled file=doc.chm\nContents file=doc.hhc\nDefault topic=index.html\n"
            "Title=Seed\n\n[FILES]\nindex.html\nsub/second.html\ns.css\n");
    const std::string command =
        "cd '" + project.string() + "' && chmcmd --no-html-scan doc.hhp >/dev/null 2>&1";
    std::error_code ec;
    if (std::system(command.c_str()) == 0 && fs::exists(project / "doc.chm", ec)) {
        fs::copy_file(project / "doc.chm", dir / "doc.chm", fs::copy_options::overwrite_existing,
                      ec);
        const auto size = fs::file_size(dir / "doc.chm", ec);
        if (!ec) {
            fs::copy_file(dir / "doc.chm", dir / "doc_cut.chm",
                          fs::copy_options::overwrite_existing, ec);
            fs::resize_file(dir / "doc_cut.chm", size / 2, ec);
        }
    } else {
        std::fprintf(stderr, "fuzz_seeds: chmcmd not available, no compiled CHM seed\n");
    }
    fs::remove_all(project, ec);
}

// Help pages: a few of the sample deck's own, pages that lean on what the
// window rewrites (style sheet links, deeply nested tables, entities), and
// small pictures in the formats a page may show.
void HelpPages(const fs::path& dir, const fs::path& helpSources) {
    for (const char* rel : {"style.css", "rasklad/keltsky_krest.html", "azbuka_taro/arcan01.html",
                            "help/menu.html"}) {
        std::error_code ec;
        fs::create_directories(dir);
        fs::copy_file(helpSources / rel, dir / fs::path(rel).filename(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) std::fprintf(stderr, "fuzz_seeds: no help page %s\n", rel);
    }
    std::string nested;
    for (int i = 0; i < 8; ++i) nested += "<table><tr><td>";
    for (int i = 0; i < 8; ++i) nested += "x</td></tr></table>";
    PutText(dir, "nested_tables.html", "<html><body>" + nested + "</body></html>");
    PutText(dir, "links.html",
            "<html><head><title>T &amp; &#1058;</title>"
            "<LINK REL=\"stylesheet\" HREF=\"s.css\"><link rel=stylesheet type = text/css>"
            "<style>p{}</style><script>x<y</script></head><body>&laquo;a&raquo;&#x41;"
            "<a href=\"file:///etc/passwd\">f</a><img src=\"p.gif\"></body></html>");
    PutText(dir, "link_url.txt", "http://example.org/a\n");
    PutText(dir, "tiny.gif",
            std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                        35));
    // A 2x2 24-bit BMP: file header, info header, two padded rows.
    Bytes bmp = {'B', 'M', 70,   0,    0, 0, 0,    0,    0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                 2,   0,   0,    0,    2, 0, 0,    0,    1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                 0,   0,   0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    for (int i = 0; i < 16; ++i) bmp.push_back(static_cast<std::uint8_t>(i * 15));
    Put(dir, "small.bmp", bmp);
    Put(dir, "small.jpg",
        ovlanta::EncodeJpeg(Pattern(16, 16, 3), 16, 16, ovlanta::JpegColor::Rgb, 75));
}

// Journal backups as the store writes them: empty, one plain entry, and
// entries whose texts need every kind of escape.
void Journals(const fs::path& dir) {
    using ovlanta::journal::Entry;
    PutText(dir, "empty.json", ovlanta::journal::WriteBackup({}));
    Entry plain;
    plain.uid = std::string(32, 'a');
    plain.createdUnix = 1700000000;
    plain.utcOffsetMinutes = 180;
    plain.zone = "Europe/Moscow";
    plain.spreadType = 9;
    plain.spreadCaption = "Общий расклад";
    plain.question = "Что меня ждёт?";
    plain.cards = {{1, 16}, {2, 1}, {3, 22}};
    plain.reading = "Башня\r\nМаг\r\nШут";
    PutText(dir, "one.json", ovlanta::journal::WriteBackup({plain}));
    Entry odd = plain;
    odd.uid = std::string(32, 'b');
    odd.notes = std::string("\"quotes\" \\ / \t\x01 \xF0\x9F\x83\x8F");
    odd.manual = true;
    odd.cards.clear();
    odd.spreadType = 5;
    PutText(dir, "two.json", ovlanta::journal::WriteBackup({plain, odd}));
    // As other JSON writers put it: Cyrillic as \u escapes, members in
    // another order, space between tokens.
    PutText(dir, "escaped.json",
            "{ \"entries\": [ { \"cards\": [ { \"card\": 16, \"place\": 1 } ], "
            "\"manual\": false, \"uid\": \"" +
                std::string(32, 'c') +
                "\", \"created\": 1700000000, \"utcOffsetMinutes\": -60, \"zone\": \"\", "
                "\"spreadType\": 6, \"spreadCaption\": \"\\u0420\\u0430\", \"question\": "
                "\"\\u0427\\u0442\\u043e?\", \"notes\": \"\\ud83c\\udccf\", "
                "\"reading\": \"\\/\", \"updated\": 0 } ],\n  \"version\": 1, \"format\": "
                "\"ovlanta-journal\" }\n");
    // Megabytes under the fuzzer's limit on length: values that cross the
    // reader's 64 KiB blocks, plain and escaped, whose mutations (copies,
    // cut ends, spliced parts) try the reader on files of that size, which
    // the fuzzer would not grow to by itself in a run of minutes.
    std::vector<Entry> large;
    for (int i = 0; i < 4; ++i) {
        Entry e = plain;
        e.uid = std::string(32, static_cast<char>('d' + i));
        std::string reading;
        while (reading.size() < 500'000) reading += "Колесо Фортуны\r\n\t\"\\\x01 ";
        e.reading = reading;
        e.notes = std::string(70'000 + 10'000 * i, i % 2 == 0 ? 'n' : '\x1f');
        large.push_back(e);
    }
    PutText(dir, "large.json", ovlanta::journal::WriteBackup(large));
    // An entry with two photos, one of them in three pieces.
    std::string withPhotos = ovlanta::journal::BackupHead();
    ovlanta::journal::AppendBackupEntryOpen(withPhotos, plain);
    const std::string png = "\x89PNG\r\n\x1A\nsmall";
    std::string jpeg(ovlanta::journal::kPhotoPiece * 2 + 10, 'j');
    jpeg.replace(0, 3, "\xFF\xD8\xFF");
    ovlanta::journal::AppendBackupPhoto(withPhotos, true, {png, 3, 2, png});
    ovlanta::journal::AppendBackupPhoto(withPhotos, false, {jpeg, 4000, 3000, png});
    ovlanta::journal::AppendBackupEntryClose(withPhotos, true);
    PutText(dir, "photos.json", withPhotos + ovlanta::journal::BackupTail());
}

std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PngChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBigEndian(png, Crc32(png, start));
}

// A PNG of w x h pixels (colour type 2 or 6, 8 bits), its rows in one
// stored deflate block, which is all a seed needs.
Bytes Png(unsigned w, unsigned h, std::uint8_t colourType, bool interlaced = false) {
    const unsigned channels = colourType == 6 ? 4 : 3;
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian(header, w);
    PutBigEndian(header, h);
    header.insert(header.end(), {8, colourType, 0, 0, static_cast<std::uint8_t>(interlaced)});
    PngChunk(png, "IHDR", header);
    Bytes raw;
    const Bytes pixels = Pattern(w, h, channels);
    for (unsigned y = 0; y < h; ++y) {
        raw.push_back(static_cast<std::uint8_t>(y % 5));  // every filter type
        raw.insert(raw.end(), pixels.begin() + static_cast<long>(y * w * channels),
                   pixels.begin() + static_cast<long>((y + 1) * w * channels));
    }
    Bytes z = {0x78, 0x01, 0x01};
    const auto n = static_cast<std::uint16_t>(raw.size());
    z.insert(z.end(),
             {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8),
              static_cast<std::uint8_t>(~n & 0xFF), static_cast<std::uint8_t>(~n >> 8 & 0xFF)});
    z.insert(z.end(), raw.begin(), raw.end());
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(z, (b << 16) | a);
    PngChunk(png, "IDAT", z);
    PngChunk(png, "IEND", {});
    return png;
}

// Photos as a camera or an editor writes them, small, and headers that
// claim the largest size or beyond.
void Photos(const fs::path& dir) {
    using ovlanta::JpegColor;
    const auto rgb = ovlanta::EncodeJpeg(Pattern(40, 24, 3), 40, 24, JpegColor::Rgb, 80);
    Put(dir, "photo40x24.jpg", rgb);
    Put(dir, "grey.jpg", ovlanta::EncodeJpeg(Pattern(9, 31, 1), 9, 31, JpegColor::Grey, 60));
    Put(dir, "scan_bomb.jpg", ovlanta::JpegScanBomb(64, 64, 100));
    Bytes claims = rgb;
    for (std::size_t i = 0; i + 8 < claims.size(); ++i) {
        if (claims[i] == 0xFF && claims[i + 1] == 0xC0) {
            claims[i + 5] = 12000 >> 8;
            claims[i + 6] = 12000 & 0xFF;
            claims[i + 7] = 12000 >> 8;
            claims[i + 8] = 12000 & 0xFF;
            break;
        }
    }
    Put(dir, "claims12000.jpg", claims);
    Put(dir, "rgb.png", Png(20, 12, 2));
    Put(dir, "rgba.png", Png(7, 9, 6));
    Put(dir, "interlaced.png", Png(16, 16, 2, true));
    Put(dir, "wide.png", Png(12001, 1, 2));
}

// A handful of the sample deck's own files, when one has been built.
void FromDeck(const fs::path& deck, const fs::path& out) {
    const std::pair<const char*, const char*> picks[] = {
        {"card/01.jpg", "jpeg"},      {"card/0000.jpg", "jpeg"},     {"svecha.avi", "avi"},
        {"text/txt_1_5.txt", "text"}, {"text/txt_22_9.txt", "text"}, {"Help/help.chm", "chm"},
        {"Help/hlp.chm", "chm"}};
    for (const auto& [rel, target] : picks) {
        std::error_code ec;
        const fs::path dest = out / target / ("deck_" + fs::path(rel).filename().string());
        fs::copy_file(deck / rel, dest, fs::copy_options::overwrite_existing, ec);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR [DECKDIR]\n");
        return 2;
    }
    const fs::path out = argv[1];
    Jpegs(out / "jpeg");
    Avis(out / "avi");
    Texts(out / "text");
    Names(out / "path");
    Chms(out / "chm");
    Journals(out / "journal");
    Photos(out / "photo");
    HelpPages(out / "help_page", fs::path(OVLANTA_SOURCE_DIR) / "data" / "help");
    if (argc > 2 && fs::is_directory(argv[2])) FromDeck(argv[2], out);
    return 0;
}
