// A backup's bytes, read in blocks, and the quick count of its entries for
// the progress.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "journal/backup_format.h"

namespace ovlanta::journal {

BackupBytes::BackupBytes(std::string_view text, const std::atomic<bool>* cancel)
    : text_(text), cancel_(cancel) {}

BackupBytes::BackupBytes(int fd, const std::atomic<bool>* cancel)
    : fd_(fd), cancel_(cancel), block_(kBlock) {}

std::uint64_t BackupBytes::Consumed() const {
    return base_ + static_cast<std::uint64_t>(gptr() - eback());
}

BackupBytes::int_type BackupBytes::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (stop_ != Stop::None) return traits_type::eof();
    base_ += static_cast<std::uint64_t>(egptr() - eback());
    setg(nullptr, nullptr, nullptr);
    // Checked once a block: cheap, and soon enough for a person waiting.
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
        stop_ = Stop::Cancelled;
        return traits_type::eof();
    }
    if (limit_ && base_ - mark_ > kMaxBackupValueBytes) {
        stop_ = Stop::TooLong;
        return traits_type::eof();
    }
    if (fd_ < 0) {
        const std::size_t n = std::min(kBlock, text_.size() - textAt_);
        if (n == 0) return traits_type::eof();
        char* start = const_cast<char*>(text_.data() + textAt_);
        textAt_ += n;
        CutAtNul(start, n);
        if (gptr() == egptr()) return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }
    for (;;) {
        const ssize_t n = read(fd_, block_.data(), block_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            stop_ = Stop::ReadError;
            errno_ = errno;
            return traits_type::eof();
        }
        if (n == 0) return traits_type::eof();
        CutAtNul(block_.data(), static_cast<std::size_t>(n));
        if (gptr() == egptr()) return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }
}

void BackupBytes::CutAtNul(char* start, std::size_t n) {
    const auto* nul = static_cast<char*>(std::memchr(start, 0, n));
    if (nul != nullptr) {
        n = static_cast<std::size_t>(nul - start);
        stop_ = Stop::NulByte;
        nulAt_ = base_ + n;
    }
    setg(start, start, start + n);
}

std::int64_t CountBackupEntries(BackupBytes& bytes) {
    // The root also lists the notes on the cards; their objects sit as deep
    // as the entries, so only the list named "entries" counts. Its name is
    // the last string in the root before it (names spelt with escapes are
    // not matched: the progress then goes without a total).
    constexpr std::string_view kEntries = "entries";
    bytes.LimitValues(false);
    std::int64_t count = 0;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    std::string name;  // the root's last string, as far as it may match
    bool inEntries = false;
    for (int c = bytes.sbumpc(); c != std::char_traits<char>::eof(); c = bytes.sbumpc()) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            if (inString && depth == 1 && name.size() <= kEntries.size())
                name += static_cast<char>(c);
        } else if (c == '"') {
            inString = true;
            if (depth == 1) name.clear();
        } else if (c == '{' || c == '[') {
            if (depth == 1) inEntries = c == '[' && name == kEntries;
            // An object inside the list of entries: an entry.
            if (c == '{' && depth == 2 && inEntries) ++count;
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return count;
}

}  // namespace ovlanta::journal
