/*
 * Builds a whole small deck in a fresh temporary folder and makes that folder the working
 * directory. The constructor creates the folder with mkdtemp, writes every picture, text and the
 * clip through Write, and changes directory last. The destructor goes back to the old directory,
 * gives the owner full rights on every entry again, and deletes the tree. Write and Remove first
 * clear whatever a row left at a path, so a file, a folder or an unreadable entry can be replaced
 * there.
 */
#include "tests/robust/deck.h"

#include <unistd.h>

#include <stdexcept>

#include "deckformat/card_files.h"
#include "media/file_bytes.h"
#include "tools/avi_writer.h"
#include "tools/jpeg_encode.h"

namespace fs = std::filesystem;

namespace ovlanta::robust {

// previousDir_ is taken before the body changes directory, so the destructor can return to where
// the test began.
TempDeck::TempDeck() : previousDir_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "ovlanta_robust.XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer that
    // std::string::data() gives; root_ is set only after it succeeds.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "card");
    fs::create_directories(root_ / "text");
    fs::create_directories(root_ / "Help");

    // The back uses colour 0 at the same two sizes as the faces: 75 x 136 small and 150 x 272
    // large.
    Write(kSmallBackFile, Jpeg(75, 136, ColourOf(0)));
    Write(kLargeBackFile, Jpeg(150, 272, ColourOf(0)));
    for (int card = 1; card <= kCardCount; ++card) {
        Write(SmallFaceName(card), Jpeg(75, 136, ColourOf(card)));
        Write(LargeFaceName(card), Jpeg(150, 272, ColourOf(card)));
        for (int type = kFirstSpreadType; type <= kLastSpreadType; ++type)
            WriteText(TextFileName(kTextPrefix, card, type), TextOf(card, type));
    }
    Write(kClipFile, Clip(4));
    // The directory changes only after every file exists, so code that opens relative deck names
    // never sees a half-built deck.
    fs::current_path(root_);
}

TempDeck::~TempDeck() {
    // The error_code overloads keep the destructor from throwing when the folder is already gone
    // or was made unreadable.
    std::error_code ec;
    fs::current_path(previousDir_, ec);
    // Undo a chmod 000 row so the folder can be removed.
    for (const auto& entry :
         fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

fs::path TempDeck::PathOf(std::string_view deckName) const {
    std::string rel(deckName);
    // Deck names use backslashes, so "card\01.jpg" becomes root_/card/01.jpg.
    for (char& c : rel)
        if (c == '\\') c = '/';
    return root_ / rel;
}

void TempDeck::Write(std::string_view deckName, const std::vector<std::uint8_t>& bytes) const {
    const fs::path path = PathOf(deckName);
    std::error_code ec;
    fs::remove_all(path, ec);  // a row may have left a folder or an unreadable file here
    if (!WriteFile(path.string(), bytes)) throw std::runtime_error("cannot write " + path.string());
}

void TempDeck::WriteText(std::string_view deckName, std::string_view text) const {
    Write(deckName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void TempDeck::Remove(std::string_view deckName) const {
    std::error_code ec;
    fs::remove_all(PathOf(deckName), ec);
}

std::string TempDeck::TextOf(int card, int spreadType) {
    return "card " + std::to_string(card) + " type " + std::to_string(spreadType) + "\r\nmore\r\n";
}

std::uint32_t TempDeck::ColourOf(int card) {
    // Well apart in every channel so JPEG's small colour shifts never make two cards alike.
    if (card == 0) return 0x102060;
    // For card 1: r = 50, g = 130, b = 330 % 256 = 74, so the colour is 0x32824A.
    const auto r = static_cast<std::uint32_t>((card * 50) % 256);
    const auto g = static_cast<std::uint32_t>((card * 90 + 40) % 256);
    const auto b = static_cast<std::uint32_t>((card * 130 + 200) % 256);
    return (r << 16) | (g << 8) | b;
}

std::vector<std::uint8_t> TempDeck::Jpeg(unsigned width, unsigned height, std::uint32_t rgb) {
    // There are three bytes (R, G, B) per pixel; the size_t keeps width * height from overflowing
    // in unsigned arithmetic.
    std::vector<std::uint8_t> px(std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < px.size(); i += 3) {
        px[i] = static_cast<std::uint8_t>(rgb >> 16);
        px[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        px[i + 2] = static_cast<std::uint8_t>(rgb);
    }
    return EncodeJpeg(px, width, height, JpegColor::Rgb);
}

std::vector<std::uint8_t> TempDeck::Clip(unsigned frames) {
    PalettedClip clip;
    clip.width = 6;
    clip.height = 8;
    clip.palette[1] = 0xFFA000;
    for (unsigned f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> px(std::size_t{clip.width} * clip.height, 0);
        // Frame f lights pixel f % 48 with palette entry 1, so each of the four default frames
        // differs; Clip(0) gives a clip with no frames.
        px[f % px.size()] = 1;
        clip.frames.push_back(std::move(px));
    }
    return EncodeAvi(clip);
}

}  // namespace ovlanta::robust
