/*
 * Wraps one iconv descriptor: the constructor opens it, ok reports whether that worked, Append
 * converts a whole input through a fixed buffer, and the destructor closes it.
 */
#include "engine/text_codec.h"

#include <cerrno>

namespace ovlanta {

TextConverter::TextConverter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}

TextConverter::~TextConverter() {
    if (ok()) ::iconv_close(cd_);
}

bool TextConverter::ok() const {
    return cd_ != reinterpret_cast<iconv_t>(-1);
}

int TextConverter::Append(std::string_view in, std::string& out, std::size_t& stoppedAt) {
    stoppedAt = 0;
    if (!ok()) return EBADF;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[16384];
    while (srcLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        const std::size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        const int err = r == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(buf, static_cast<std::size_t>(dst - buf));
        // E2BIG only means buf filled; its bytes are already appended, so the loop continues with
        // an emptied buffer.
        if (err != 0 && err != E2BIG) {
            stoppedAt = in.size() - srcLeft;
            return err;
        }
    }
    return 0;
}

}  // namespace ovlanta
