#pragma once
// A complete small deck in a temporary folder that becomes the working
// directory while the deck lives: solid-colour pictures, one-line texts that
// name card and type, and a four-frame candle clip. Tests then break files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta::robust {

class TempDeck {
  public:
    TempDeck();
    ~TempDeck();
    TempDeck(const TempDeck&) = delete;
    TempDeck& operator=(const TempDeck&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // A deck name ("card\01.jpg") as a path inside the deck.
    std::filesystem::path PathOf(std::string_view deckName) const;
    void Write(std::string_view deckName, const std::vector<std::uint8_t>& bytes) const;
    void WriteText(std::string_view deckName, std::string_view text) const;
    void Remove(std::string_view deckName) const;

    // The text a card's file holds for a spread type, as the deck writes it.
    static std::string TextOf(int card, int spreadType);
    // The colour the deck paints a card's faces with (0xRRGGBB); 0 is the back.
    static std::uint32_t ColourOf(int card);

    static std::vector<std::uint8_t> Jpeg(unsigned width, unsigned height, std::uint32_t rgb);
    static std::vector<std::uint8_t> Clip(unsigned frames);

  private:
    std::filesystem::path root_;
    std::filesystem::path previousDir_;
};

}  // namespace ovlanta::robust
