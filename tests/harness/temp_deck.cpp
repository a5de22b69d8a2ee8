/*
 * Builds the test deck on disk and owns its folder. The TempDeck constructor makes a mkdtemp
 * folder, fills it through WriteDeck and makes it the working directory; the destructor goes back,
 * restores owner permissions and deletes the folder. Every file goes through Put, which turns a
 * deck name's backslashes into slashes and replaces whatever is at that path. Pictures are solid
 * JPEGs in ColourOf's colours, texts are the UTF-8 lines of TextLine1 and TextLine2 converted by
 * ToCp1251, and the candle is a paletted AVI from Clip.
 */
#include "tests/harness/temp_deck.h"

#include <unistd.h>

#include <stdexcept>

#include "deckformat/card_files.h"
#include "media/file_bytes.h"
#include "tools/avi_writer.h"
#include "tools/jpeg_encode.h"

namespace fs = std::filesystem;

namespace ovlanta::test {
namespace {

// UTF-8 to Windows-1251 for ASCII and the Russian letters, all the deck's texts hold.
std::string ToCp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Bytes below 0x80 are ASCII and copied unchanged.
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Only two-byte sequences are accepted; a lead byte not of the form 110xxxxx, or one with
        // no byte after it, throws.
        if ((lead & 0xE0) != 0xC0 || i + 1 >= utf8.size())
            throw std::logic_error("test deck: text outside Windows-1251");
        // The code point is the lead's low five bits placed above the next byte's low six bits.
        const unsigned u =
            ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
        i += 2;
        // The contiguous block maps by offset, so 0x0411 becomes 0xC0 + 1 = 0xC1; the two code
        // points outside it get their own bytes.
        if (u >= 0x0410 && u <= 0x044F)
            out += static_cast<char>(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            out += '\xA8';
        else if (u == 0x0451)
            out += '\xB8';
        else
            throw std::logic_error("test deck: text outside Windows-1251");
    }
    return out;
}

void Put(const fs::path& root, std::string_view deckName, const std::vector<std::uint8_t>& bytes) {
    std::string rel(deckName);
    for (char& c : rel)
        if (c == '\\') c = '/';
    const fs::path path = root / rel;
    std::error_code ec;
    fs::remove_all(path, ec);  // a test may have left a folder or an unreadable file here
    // WriteFile here reports failure by its result, which becomes an exception naming the path.
    if (!WriteFile(path.string(), bytes)) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

}  // namespace

// Every first line starts with kTextLineHead, so tests can find first lines by that prefix.
std::string TextLine1(int card, int type) {
    return std::string(kTextLineHead) + std::to_string(card) + ", тип " + std::to_string(type) +
           ": первая строка";
}

std::string TextLine2(int card, int type) {
    return "вторая строка " + std::to_string(card) + "-" + std::to_string(type);
}

void WriteDeck(const fs::path& root, Candle candle) {
    // The three folders exist before any file is put into them.
    for (const char* sub : {"card", "text", "Help"}) fs::create_directories(root / sub);
    Put(root, kSmallBackFile, TempDeck::Jpeg(75, 136, TempDeck::ColourOf(0)));
    Put(root, kLargeBackFile, TempDeck::Jpeg(150, 272, TempDeck::LargeBackColour()));
    for (int card = 1; card <= kCardCount; ++card) {
        Put(root, SmallFaceName(card), TempDeck::Jpeg(75, 136, TempDeck::ColourOf(card)));
        Put(root, LargeFaceName(card), TempDeck::Jpeg(150, 272, TempDeck::ColourOf(card)));
        // One text per card for each spread type from kFirstSpreadType to kLastSpreadType
        // inclusive.
        for (int type = kFirstSpreadType; type <= kLastSpreadType; ++type)
            Put(root, TextFileName(kTextPrefix, card, type), Bytes(TempDeck::TextOf(card, type)));
    }
    // Present but too short to open: the program names them, never reads them here.
    for (std::string_view help : {kHelpGuideFile, kHelpBookFile, kHelpFile})
        Put(root, help, Bytes("ITSF"));
    // With Candle::Missing no clip file is written at all.
    if (candle == Candle::Playable) Put(root, kClipFile, TempDeck::Clip(4));
}

// previousDir_ is taken before the switch so the destructor can return to it.
TempDeck::TempDeck(Candle candle) : previousDir_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "ovlanta_deck.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    WriteDeck(root_, candle);
    // Switching last means a throw from WriteDeck leaves the working directory where it was.
    fs::current_path(root_);
}

TempDeck::~TempDeck() {
    std::error_code ec;
    // Every step reports through ec, so the destructor never throws.
    fs::current_path(previousDir_, ec);
    // Undo a chmod 000 so the folder can be removed.
    for (const auto& entry :
         fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

fs::path TempDeck::PathOf(std::string_view deckName) const {
    std::string rel(deckName);
    for (char& c : rel)
        if (c == '\\') c = '/';
    return root_ / rel;
}

void TempDeck::Write(std::string_view deckName, const std::vector<std::uint8_t>& bytes) const {
    Put(root_, deckName, bytes);
}

void TempDeck::WriteText(std::string_view deckName, std::string_view bytes) const {
    Put(root_, deckName, Bytes(bytes));
}

void TempDeck::Remove(std::string_view deckName) const {
    const fs::path path = PathOf(deckName);
    std::error_code ec;
    // remove_all returns how many entries it deleted; zero means the name matched nothing, and
    // that throws, as any error does.
    if (fs::remove_all(path, ec) == 0 || ec)
        throw std::runtime_error("test deck: nothing removed at " + path.string());
}

std::string TempDeck::TextOf(int card, int spreadType) {
    // The lines are joined with CRLF endings before conversion, so the file holds two
    // CRLF-terminated Windows-1251 lines.
    return ToCp1251(TextLine1(card, spreadType) + "\r\n" + TextLine2(card, spreadType) + "\r\n");
}

std::uint32_t TempDeck::ColourOf(int card) {
    // Well apart in every channel so JPEG's small colour shifts never make two cards alike.
    if (card == 0) return 0x102060;
    // Each channel steps by its own multiplier modulo 256: card 1 gives r 50, g 130 and b 330 mod
    // 256 = 74, which is 0x32824A.
    const auto r = static_cast<std::uint32_t>((card * 50) % 256);
    const auto g = static_cast<std::uint32_t>((card * 90 + 40) % 256);
    const auto b = static_cast<std::uint32_t>((card * 130 + 200) % 256);
    return (r << 16) | (g << 8) | b;
}

std::uint32_t TempDeck::LargeBackColour() {
    return 0x3C3C3C;
}

std::vector<std::uint8_t> TempDeck::Jpeg(unsigned width, unsigned height, std::uint32_t rgb) {
    // Three bytes per pixel, each pixel taking red, green and blue from rgb's three low bytes.
    std::vector<std::uint8_t> px(std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < px.size(); i += 3) {
        px[i] = static_cast<std::uint8_t>(rgb >> 16);
        px[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        px[i + 2] = static_cast<std::uint8_t>(rgb);
    }
    return EncodeJpeg(px, width, height, JpegColor::Rgb);
}

std::vector<std::uint8_t> TempDeck::Clip(unsigned frames) {
    // A 20 x 30 flame on a key-coloured ground, rising one row a frame.
    PalettedClip clip;
    clip.width = 20;
    clip.height = 30;
    clip.palette[0] = 0xFF00FF;  // key colour
    clip.palette[1] = 0xFFCC00;
    clip.palette[2] = 0xFFFFFF;
    for (unsigned f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> px(std::size_t{clip.width} * clip.height, 0);
        // The top row is 10 + f % 4, so frames 0 to 3 start at rows 10 to 13 and then repeat;
        // columns 7 to 12 are filled with index 1 above row 16 and index 2 from row 16 down.
        for (unsigned y = 10 + f % 4; y < clip.height; ++y)
            for (unsigned x = 7; x < 13; ++x) px[y * clip.width + x] = y < 16 ? 1 : 2;
        clip.frames.push_back(std::move(px));
    }
    return EncodeAvi(clip);
}

}  // namespace ovlanta::test
