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
// One whole entry without photos.
void AppendBackupEntry(std::string& out, const Entry& entry);
// An entry with photos: its members, then each photo as a head, its file in
// pieces (each kPhotoPiece bytes but the last) and a tail, then the end. The
// photos come last in the entry, and a photo's file last in the photo, so
// that a reader can put them straight into a journal.
inline constexpr std::size_t kPhotoPiece = 3 << 18;  // 1 MB once in base64
void AppendBackupEntryOpen(std::string& out, const Entry& entry);
void AppendPhotoHead(std::string& out, bool first, int width, int height, std::int64_t bytes,
                     std::string_view thumbnail);
void AppendPhotoPiece(std::string& out, bool first, std::string_view bytes);
void AppendPhotoTail(std::string& out);
void AppendBackupEntryClose(std::string& out, bool hadPhotos);
// A photo held whole, in the steps above.
void AppendBackupPhoto(std::string& out, bool first, const NewPhoto& photo);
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

// Where a reader hands what it has read and checked. Any call may fail the
// whole read by returning a failure.
class BackupSink {
  public:
    virtual ~BackupSink() = default;
    // An entry that passed every check, before its photos: sets entry.id
    // when it keeps it; the photos of an entry left at id 0 are read and
    // checked, and kept nowhere.
    virtual Failure TakeEntry(Entry& entry) = 0;
    // A photo of the entry last taken, whose sizes passed the checks; then
    // its file in pieces, in order; then its end, once the file is whole
    // and starts like a JPEG or PNG file.
    virtual Failure PhotoBegin(std::int64_t, int /*position*/, const NewPhoto&,
                               std::int64_t /*bytes*/) {
        return {};
    }
    virtual Failure PhotoBytes(std::string_view) { return {}; }
    virtual Failure PhotoEnd() { return {}; }
    // A note on a card, once checked; the notes come after the entries.
    virtual Failure TakeCardNote(CardNote&) { return {}; }
};

// Reads a backup, handing each entry that passes every check to sink as
// soon as it is read. Fault::None when the whole file was read and taken;
// otherwise the failure, Fault::BadBackup with the reason for a file that is
// refused.
Failure ReadBackup(BackupBytes& bytes, BackupSink& sink, const BackupControl& control,
                   std::int64_t total);

}  // namespace ovlanta::journal
