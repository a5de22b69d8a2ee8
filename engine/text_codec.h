#pragma once
// The one iconv wrapper: the program decodes Windows-1251 texts with it and
// the deck generator encodes them.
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

}  // namespace ovlanta
