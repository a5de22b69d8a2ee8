#pragma once
// The one iconv wrapper and the one UTF-8 validator: the program decodes its
// texts and the help documents' contents with them, the deck generator
// encodes its texts.
#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace ovlanta {

class TextConverter {
  public:
    // Encoding names as iconv knows them ("UTF-8", "CP1251").
    TextConverter(const char* to, const char* from);
    ~TextConverter();
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

    // False when iconv has no such conversion on this system.
    bool ok() const;

    // Converts in from its first byte (the converter starts afresh) and
    // appends the result to out. 0 when all of in was converted; otherwise
    // the errno that stopped it (EILSEQ: a byte or character with no form in
    // the other encoding; EINVAL: in ends inside a sequence), with stoppedAt
    // the offset in in of the first byte not converted and out holding
    // everything before it.
    int Append(std::string_view in, std::string& out, std::size_t& stoppedAt);

  private:
    iconv_t cd_;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short.
bool IsValidUtf8(std::string_view s);

// The legacy and wide encodings a deck's texts come in.
enum class TextEncoding { Cp1251, Utf16Le, Utf16Be };

// Bytes in the given encoding -> UTF-8. What cannot be decoded (0x98 in
// Windows-1251, a lone surrogate in UTF-16, an odd last byte) becomes U+FFFD
// and decoding goes on after it. Without an iconv converter for the encoding
// ASCII (or, for UTF-16, nothing) is kept and every other unit is U+FFFD.
std::string DecodeToUtf8(std::string_view bytes, TextEncoding from);

inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace ovlanta
