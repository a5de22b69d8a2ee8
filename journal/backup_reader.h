#pragma once
// The reader of a backup: the members the format has, and the state of one
// read. backup_read.cpp follows the shape of the file (its objects, lists
// and keys); backup_read_values.cpp checks the values in it as they come.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_set>

#include "journal/backup_format.h"
#include "journal/journal.h"

namespace ovlanta::journal::backup {

// The members of each object the format has, in the order their absence is
// reported. A bit per member finds a repeated key at once whatever the
// object's size: any name not listed is refused on sight.
inline constexpr std::string_view kRootKeys[] = {"format", "version", "entries", "cardNotes"};
enum RootKey { kRootFormat, kRootVersion, kRootEntries, kRootCardNotes };
// The first kEntryKeysOfVersion1 are in every backup; the rest came with
// version 2 and may be missing from it too. Photos are last, as they are
// written last.
inline constexpr std::string_view kEntryKeys[] = {
    "uid",      "created", "utcOffsetMinutes", "zone",        "spreadType", "spreadCaption",
    "question", "notes",   "reading",          "updated",     "manual",     "cards",
    "querent",  "tags",    "outcome",          "outcomeNote", "day",        "eveningNote",
    "photos"};
inline constexpr std::size_t kEntryKeysOfVersion1 = 12;
enum EntryKey {
    kUid,
    kCreated,
    kOffset,
    kZone,
    kSpreadType,
    kCaption,
    kQuestion,
    kNotes,
    kReading,
    kUpdated,
    kManual,
    kCards,
    kQuerent,
    kTags,
    kOutcome,
    kOutcomeNote,
    kDay,
    kEveningNote,
    kPhotos
};
inline constexpr std::string_view kCardKeys[] = {"place", "card"};
inline constexpr std::string_view kPhotoKeys[] = {"width", "height", "bytes", "thumbnail", "data"};
enum PhotoKey { kWidth, kHeight, kBytes, kThumbnail, kData };
inline constexpr std::string_view kNoteKeys[] = {"card", "text"};

template <std::size_t N>
int KeyIndex(const std::string_view (&keys)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (keys[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// A name from the file, short enough for a message.
std::string Shown(std::string_view name);

// The events of one backup, checked against the format as they come. Every
// container is accepted only where the format has one, so nothing deeper
// than a photo's file (six levels) is ever entered.
class Reader {
  public:
    using json = nlohmann::json;

    Reader(BackupBytes& bytes, BackupSink& sink, const BackupControl& control, std::int64_t total)
        : bytes_(bytes), sink_(sink), control_(control), total_(total) {}

    Failure& failure() { return failure_; }

    bool null() { return Scalar(Got::Null); }
    bool boolean(bool value) {
        boolean_ = value;
        return Scalar(Got::Bool);
    }
    bool number_integer(json::number_integer_t value) {
        integer_ = value;
        return Scalar(Got::Integer);
    }
    bool number_unsigned(json::number_unsigned_t value) {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Scalar(Got::Number);
        integer_ = static_cast<std::int64_t>(value);
        return Scalar(Got::Integer);
    }
    bool number_float(json::number_float_t, const json::string_t&) { return Scalar(Got::Number); }
    bool string(json::string_t& value) {
        string_ = &value;
        return Scalar(Got::String);
    }
    bool binary(json::binary_t&) { return Refuse("unexpected binary value"); }

    bool start_object(std::size_t);
    bool start_array(std::size_t);
    bool key(json::string_t& name);
    bool end_object();
    bool end_array();

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex);

    // True, with the failure set, when the bytes ended before the file did.
    bool StoppedEarly();

  private:
    enum class Level {
        Top,
        Root,
        Entries,
        Entry,
        Cards,
        Card,
        Tags,
        Photos,
        Photo,
        PhotoData,
        CardNotes,
        CardNote,
        Done
    };
    enum class Got { Null, Bool, Integer, Number, String, Container };

    bool Refuse(const std::string& why);

    template <std::size_t N>
    bool Key(const std::string_view (&keys)[N], const std::string& name, unsigned& seen);

    // What came with a later version has no place in an older backup.
    bool InVersion(bool inVersion1, const std::string& name);

    template <std::size_t N>
    bool Missing(const std::string_view (&keys)[N], unsigned seen, std::size_t required = N) {
        for (std::size_t i = 0; i < required; ++i) {
            if (!(seen & (1u << i))) return Refuse("missing field '" + std::string(keys[i]) + "'");
        }
        return true;
    }

    template <typename Int>
    bool Integer(Got got, Int& out, std::string_view name);
    bool WrongType(std::string_view name);
    // Text longer than the field takes is refused before it is kept.
    bool Text(Got got, std::string& out, std::size_t limit, std::string_view name);

    bool Scalar(Got got);
    bool RootValue(Got got);
    bool EntryValue(Got got);
    bool EndNote();

    // Checks the entry and hands it on: at its end, or at its photos, which
    // then go straight to the entry kept.
    bool TakeEntry();
    bool Sunk(Failure failure);

    bool StartPhotos();
    bool PhotoValue(Got got);
    bool StartPhotoData();
    bool PhotoPiece(Got got);
    bool EndPhotoData();

    bool EndEntry();
    bool EndRoot();

    BackupBytes& bytes_;
    BackupSink& sink_;
    const BackupControl& control_;
    std::int64_t total_ = 0;
    Level level_ = Level::Top;
    int key_ = -1;
    // Members met in the root, the entry, the card, the photo, a card note.
    unsigned seen_[5] = {};
    std::int64_t version_ = 0;  // 0 until read
    CardNote note_;
    std::uint32_t notesSeen_ = 0;  // cards with a note read
    std::int64_t index_ = 0;       // entries begun
    Entry entry_;
    Card card_;
    bool taken_ = false;  // the entry was handed on at its photos
    int photoCount_ = 0;
    NewPhoto photo_;
    std::string thumbnail_;
    std::int64_t photoBytes_ = 0;
    std::int64_t photoGot_ = 0;
    std::string photoHead_;  // the first bytes of the photo's file
    std::string piece_;
    std::unordered_set<std::string> uids_;
    bool boolean_ = false;
    std::int64_t integer_ = 0;
    std::string* string_ = nullptr;
    Failure failure_;
};

}  // namespace ovlanta::journal::backup
