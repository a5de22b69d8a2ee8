#pragma once
// The pieces of the backup format the store streams a journal through, both
// ways: the writer one entry at a time, the reader one entry at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "journal/entry_rules.h"
#include "journal/journal.h"

namespace ovlanta::journal {

// The longest single value (or run of space between values) a backup may
// hold, in bytes as written: the longest reading with every byte escaped as
// \u00XX, and some room. Longer is refused as soon as it is seen, so that a
// hostile file cannot make the reader hold more than this at once.
inline constexpr std::uint64_t kMaxBackupValueBytes = 6 * std::uint64_t{kMaxReadingBytes} + 4096;

std::string BackupHead();
void AppendBackupEntry(std::string& out, const Entry& entry);
// The end of the entries and the notes on the cards.
std::string BackupTail(const std::vector<CardNote>& notes = {});

// A backup's bytes, from a file descriptor read in blocks or from memory
// served in blocks of the same size, so that both meet the same limits.
class BackupBytes : public std::streambuf {
  public:
    enum class Stop { None, Cancelled, TooLong, ReadError, NulByte };

    explicit BackupBytes(std::string_view text, const std::atomic<bool>* cancel = nullptr);
    BackupBytes(int fd, const std::atomic<bool>* cancel);

    // Bytes handed out so far.
    std::uint64_t Consumed() const;
    // A value has just been read: the limit on one value counts from here.
    void MarkValue() { mark_ = Consumed(); }
    // Off for the counting pass, which holds nothing.
    void LimitValues(bool on) { limit_ = on; }
    Stop Stopped() const { return stop_; }
    int ReadErrno() const { return errno_; }
    // Where a NUL byte stopped the bytes: nlohmann-json takes one for the end
    // of the input, and no backup holds one anywhere.
    std::uint64_t NulAt() const { return nulAt_; }

  protected:
    int_type underflow() override;

  private:
    static constexpr std::size_t kBlock = 64 * 1024;
    int fd_ = -1;
    std::string_view text_;
    std::size_t textAt_ = 0;
    const std::atomic<bool>* cancel_ = nullptr;
    std::vector<char> block_;
    std::uint64_t base_ = 0;  // bytes before the current block
    std::uint64_t mark_ = 0;
    bool limit_ = true;
    Stop stop_ = Stop::None;
    int errno_ = 0;
    std::uint64_t nulAt_ = 0;
    // Ends the block before a NUL byte in it, if any.
    void CutAtNul(char* start, std::size_t n);
};

// How many entries the backup seems to hold, from its brackets alone (the
// reader proper checks everything); for progress only. Reads bytes to the end.
std::int64_t CountBackupEntries(BackupBytes& bytes);

// Reads a backup, handing each entry that passes every check to take as soon
// as it is read (take may keep it or fail the whole read). Fault::None when
// the whole file was read and taken; otherwise the failure, Fault::BadBackup
// with the reason for a file that is refused.
using TakeEntry = std::function<Failure(Entry& entry)>;
using TakeCardNote = std::function<Failure(CardNote& note)>;
Failure ReadBackup(BackupBytes& bytes, const TakeEntry& take, const TakeCardNote& takeNote,
                   const BackupControl& control, std::int64_t total);

}  // namespace ovlanta::journal
