#pragma once
// A complete small deck written into a fresh temporary folder, which is the
// working directory while the deck lives. Each card's pictures are one solid
// colour of its own, so the card a place shows can be told by sampling it;
// the texts are Windows-1251, as on the desks decks come from, and name their
// card and type; the help files are stubs; the candle is a small
// four-frame clip.
// Tests then break or remove files by their deck names ("card\01.jpg").
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta::test {

// The two lines of the text of card for spread type, in UTF-8, as the
// program shows them.
std::string TextLine1(int card, int type);
std::string TextLine2(int card, int type);
// What every first line begins with, before the card's number.
inline constexpr std::string_view kTextLineHead = "Карта ";

enum class Candle { Playable, Missing };

// Writes the whole deck into an existing folder: card/, text/, Help/ (the
// three help files, but no spread help) and, unless Candle::Missing, the clip.
void WriteDeck(const std::filesystem::path& root, Candle candle = Candle::Playable);

class TempDeck {
  public:
    explicit TempDeck(Candle candle = Candle::Playable);
    ~TempDeck();
    TempDeck(const TempDeck&) = delete;
    TempDeck& operator=(const TempDeck&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // A deck name ("card\01.jpg" or "card/01.jpg") as a path inside the deck.
    std::filesystem::path PathOf(std::string_view deckName) const;
    // Replaces whatever is there (a file, a folder, an unreadable file).
    void Write(std::string_view deckName, const std::vector<std::uint8_t>& bytes) const;
    void WriteText(std::string_view deckName, std::string_view bytes) const;
    // Throws when there was nothing to remove, so a misspelt name shows.
    void Remove(std::string_view deckName) const;

    // The bytes of a card's text file for a spread type, as the deck writes them.
    static std::string TextOf(int card, int spreadType);
    // The colour (0xRRGGBB) of a card's faces; card 0 is the small back.
    static std::uint32_t ColourOf(int card);
    static std::uint32_t LargeBackColour();

    static std::vector<std::uint8_t> Jpeg(unsigned width, unsigned height, std::uint32_t rgb);
    static std::vector<std::uint8_t> Clip(unsigned frames);

  private:
    std::filesystem::path root_;
    std::filesystem::path previousDir_;
};

}  // namespace ovlanta::test
