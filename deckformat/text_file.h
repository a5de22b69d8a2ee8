#pragma once
// Interpretation text files: CR LF or LF line ends, a lone CR dropped, byte 26
// ends the text. Windows-1251 is decoded to UTF-8; a file that is valid UTF-8
// (BOM removed) is taken as it is.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deckformat/deck_limits.h"

namespace ovlanta {

// Bytes -> UTF-8. Valid UTF-8 passes (BOM dropped); otherwise Windows-1251 via
// iconv, a byte with no character becoming U+FFFD.
std::string DecodeText(std::string_view bytes);

// Splits text into lines by the rules above. DecodeTextLines decodes first
// and splits the decoded text: no Windows-1251 byte decodes to CR, LF or byte 26.
std::vector<std::string> SplitLines(std::string_view bytes, std::size_t maxLines);

// A text file's bytes as the draw takes them: the text before byte 26 is
// decoded (DecodeText), then split into at most maxLines lines (SplitLines).
std::vector<std::string> DecodeTextLines(std::string_view bytes, std::size_t maxLines);

// Reads up to maxLines lines (DecodeTextLines) of the file at a deck name such
// as "text\txt_1_5.txt" (resolved with ResolvePath). Only as much of the file
// is read as those lines need: with maxLines 1, up to the end of the first
// line. nullopt when the file cannot be opened or read (missing, unreadable,
// a directory, a FIFO or a device), or when what is to be read is over the
// text limits (kMaxTextBytes, kMaxTextLines), with the reason in *reason when given.
std::optional<std::vector<std::string>> ReadTextLines(
    std::string_view name, std::size_t maxLines = std::numeric_limits<std::size_t>::max(),
    std::string* reason = nullptr);

// How many of a text's lines the draw of spreadType reads: of
// kFirstLineOnlySpreadType the first alone, of the others every line.
std::size_t DeckTextLines(int spreadType);

// The interpretation of card for spreadType as the draw shows it, read from
// its file (TextFileName with kTextPrefix): for spread type 9 only the first
// line, however much follows it; for the other types every line.
std::optional<std::vector<std::string>> ReadDeckText(int card, int spreadType,
                                                     std::string* reason = nullptr);

}  // namespace ovlanta
