#pragma once
// Conversion of the interpretation texts from their UTF-8 sources to the
// program's format: Windows-1251 with CR LF line ends, no byte order mark.
#include <string>

namespace ovlanta::deck {

// Converts UTF-8 text (LF or CR LF line ends, optional BOM) to Windows-1251
// with CR LF. False with a reason in error when the input is not valid UTF-8
// or holds a character that Windows-1251 cannot write (the reason names the
// line and the character).
bool Utf8ToCp1251Crlf(const std::string& utf8, std::string& out, std::string& error);
// (The reverse is the program's own decoder, DecodeText in deckformat/text_file.h.)

}  // namespace ovlanta::deck
