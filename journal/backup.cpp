// The backup file: one JSON object holding every entry, written and read by
// this library alone. Reading is strict: a file that is not exactly what
// WriteBackup writes (apart from whitespace, member order and escapes) is
// refused whole, with the reason. It is read as a stream of events through
// nlohmann-json's SAX parser, so no more than one entry is ever held.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <istream>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>

#include "journal/backup_format.h"
#include "journal/entry_rules.h"
#include "journal/journal.h"

namespace ovlanta::journal {
namespace {

// The root's "format" member must equal this text exactly; RootValue refuses any other string, or
// a value of another kind, as "not a journal backup".
constexpr std::string_view kFormat = "ovlanta-journal";
// 2: the practice's fields of each entry, its photos and the notes on the
// cards.
constexpr std::int64_t kBackupVersion = 2;

// The base64 alphabet, indexed by six-bit value. DecodeBase64 builds its reverse table from this
// same array, so encoder and decoder cannot disagree on a digit.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends bytes as one JSON string of base64, quotes included.
void AppendBase64(std::string& out, std::string_view bytes) {
    // The output is always a multiple of four characters between quotes. An empty input gives just
    // the two quotes.
    out += '"';
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // Each whole group of three bytes is packed into 24 bits and written as four six-bit digits,
    // highest first.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6) out += kBase64[(v >> shift) & 63];
    }
    // One or two bytes are left over. For one byte 0x4D, v is 0x4D0000, the digits are 19 and 16,
    // and the result is "TQ==". Two bytes give three digits and a single '='.
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const std::uint32_t v = (at(i) << 16) | (rest == 2 ? at(i + 1) << 8 : 0);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    out += '"';
}

// Strict base64: whole groups of four, padding only at the end. False for
// anything else.
bool DecodeBase64(std::string_view text, std::string& out) {
    // The output is cleared first, so after a false return it may hold the bytes of the groups
    // before the bad one.
    out.clear();
    // A length that is not a multiple of four is refused before any decoding. An empty text
    // decodes to nothing and returns true.
    if (text.size() % 4 != 0) return false;
    // The reverse table is built once, on the first call. Every byte outside the alphabet, '='
    // included, maps to -1.
    static const auto kValues = [] {
        std::array<signed char, 256> values{};
        values.fill(-1);
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(kBase64[i])] = static_cast<signed char>(i);
        return values;
    }();
    // This is an upper bound: padding only shortens the output.
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            // '=' is taken only in the third or fourth place of the last group. Shifting v keeps
            // the real digits in their places, so "TQ==" still yields v = (19 << 18) | (16 << 12).
            if (c == '=' && last && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            // This refuses a digit after a '=' (for example "TQ=A"), a '=' anywhere else, and any
            // byte outside the alphabet.
            if (pad > 0 || kValues[c] < 0) return false;
            v = (v << 6) | static_cast<std::uint32_t>(kValues[c]);
        }
        // Two pads leave one byte and one pad leaves two. For "TQ==", v >> 16 is 0x4D.
        out += static_cast<char>(v >> 16);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return true;
}

// Appends text as a JSON string literal, quotes included. Everything but
// the quote, the backslash and control characters is written as it is, so
// Cyrillic stays readable UTF-8.
void AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    // Bytes from 0x20 up, 0x7F and all bytes of 0x80 and above included, are
                    // copied unchanged.
                    out += ch;
                }
        }
    }
    out += '"';
}

// The members of each object the format has, in the order their absence is
// reported. A bit per member finds a repeated key at once whatever the
// object's size: any name not listed is refused on sight.
constexpr std::string_view kRootKeys[] = {"format", "version", "entries", "cardNotes"};
// The enumerators equal the positions in kRootKeys. KeyIndex's result can therefore be compared
// with them, and each member's bit in seen_[0] is 1 << its enumerator.
enum RootKey { kRootFormat, kRootVersion, kRootEntries, kRootCardNotes };
// The first kEntryKeysOfVersion1 are in every backup; the rest came with
// version 2 and may be missing from it too. Photos are last, as they are
// written last.
constexpr std::string_view kEntryKeys[] = {
    "uid",      "created", "utcOffsetMinutes", "zone",        "spreadType", "spreadCaption",
    "question", "notes",   "reading",          "updated",     "manual",     "cards",
    "querent",  "tags",    "outcome",          "outcomeNote", "day",        "eveningNote",
    "photos"};
// These are the names from "uid" to "cards". TakeEntry requires exactly these, and InVersion
// refuses any later name in a backup whose version is 1.
constexpr std::size_t kEntryKeysOfVersion1 = 12;
// The order must mirror kEntryKeys: EntryValue casts key_ straight to this type, and the bit for
// "photos" is 1 << kPhotos. The nineteen names use bits 0 to 18 of the entry's seen mask.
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
// Scalar at the card level stores into place when key_ is 0 and into card otherwise, so this order
// matters.
constexpr std::string_view kCardKeys[] = {"place", "card"};
// "data" is last. StartPhotoData marks it as seen itself, because its list opens before the
// photo's object ends.
constexpr std::string_view kPhotoKeys[] = {"width", "height", "bytes", "thumbnail", "data"};
// The enumerators equal the positions in kPhotoKeys, for PhotoValue's switch and the data bit.
enum PhotoKey { kWidth, kHeight, kBytes, kThumbnail, kData };
constexpr std::string_view kNoteKeys[] = {"card", "text"};
// An Outcome's numeric value is its index here. AppendBackupEntryOpen writes the name at that
// index, and EntryValue casts the index back, so both directions share this order.
constexpr std::string_view kOutcomes[] = {"unknown", "yes", "partly", "no"};

// This is a linear search returning the position, or -1 for a name not listed. The lists hold at
// most nineteen names.
template <std::size_t N>
int KeyIndex(const std::string_view (&keys)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (keys[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// A name from the file, short enough for a message.
std::string Shown(std::string_view name) {
    // Names of up to 40 bytes are shown whole. A longer name is cut back so that no UTF-8 letter
    // is split.
    constexpr std::size_t kMax = 40;
    if (name.size() <= kMax) return std::string(name);
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut)) + "...";
}

// nlohmann's message without its code and the token it stopped at (which
// may be megabytes long).
std::string ParseMessage(const char* what) {
    // This drops everything up to and including the first "] " and everything from "; last read"
    // on. It then caps the rest at 200 bytes, so a message never quotes a huge token.
    std::string_view text(what);
    if (const auto close = text.find("] "); close != std::string_view::npos)
        text.remove_prefix(close + 2);
    if (const auto last = text.find("; last read"); last != std::string_view::npos)
        text = text.substr(0, last);
    return std::string(text.substr(0, 200));
}

// The events of one backup, checked against the format as they come. Every
// container is accepted only where the format has one, so nothing deeper
// than a photo's file (six levels) is ever entered.
class Reader {
  public:
    using json = nlohmann::json;

    // The reader keeps references, so the bytes, the sink and the control must outlive it. The
    // total is only passed on to the progress callback.
    Reader(BackupBytes& bytes, BackupSink& sink, const BackupControl& control, std::int64_t total)
        : bytes_(bytes), sink_(sink), control_(control), total_(total) {}

    Failure& failure() { return failure_; }

    // Each scalar event stores its value in a member and goes through Scalar. Scalar decides, from
    // level_ and key_, where the value belongs. Returning false stops the parse.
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
        // An unsigned value above the int64 maximum is passed on as a non-integer number. Integer
        // then refuses it as "not an integer in range" rather than letting it wrap.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Scalar(Got::Number);
        integer_ = static_cast<std::int64_t>(value);
        return Scalar(Got::Integer);
    }
    // Any number with a fraction or exponent (3.0 included) is never accepted where an integer is
    // required.
    bool number_float(json::number_float_t, const json::string_t&) { return Scalar(Got::Number); }
    bool string(json::string_t& value) {
        // This points into the parser's own buffer and is only valid during this event. Text and
        // the tag case move out of it.
        string_ = &value;
        return Scalar(Got::String);
    }
    bool binary(json::binary_t&) { return Refuse("unexpected binary value"); }

    // Every event calls MarkValue before acting.
    bool start_object(std::size_t) {
        bytes_.MarkValue();
        switch (level_) {
            // The first object seen is the root, and its member mask starts empty.
            case Level::Top:
                level_ = Level::Root;
                seen_[0] = 0;
                return true;
            // Each object in the entries list begins a fresh entry. index_ counts from 1, so
            // messages name the first entry "entry 1".
            case Level::Entries:
                ++index_;
                entry_ = Entry{};
                seen_[1] = 0;
                taken_ = false;
                level_ = Level::Entry;
                return true;
            case Level::Cards:
                // The card is refused when it opens, once kJournalCards cards are held, before any
                // of its members are read.
                if (entry_.cards.size() >= static_cast<std::size_t>(kJournalCards))
                    return Refuse("more than 22 cards");
                card_ = Card{};
                seen_[2] = 0;
                level_ = Level::Card;
                return true;
            case Level::Photos:
                // photoCount_ counts the photos of this entry already closed, so the limit is
                // checked before the next one is read.
                if (photoCount_ >= kMaxPhotos)
                    return Refuse("more than " + std::to_string(kMaxPhotos) + " photos");
                // All per-photo state is cleared, because a previous photo's size, bytes received,
                // thumbnail or head would otherwise carry over.
                photo_ = NewPhoto{};
                thumbnail_.clear();
                photoBytes_ = 0;
                photoGot_ = 0;
                photoHead_.clear();
                seen_[3] = 0;
                level_ = Level::Photo;
                return true;
            case Level::CardNotes:
                note_ = CardNote{};
                seen_[4] = 0;
                level_ = Level::CardNote;
                return true;
            default:
                // An object anywhere else is handed to Scalar as a container value, so it gets the
                // message for its place, for example "field 'uid' has the wrong type". This is
                // what keeps the reader from descending into containers the format does not have.
                return Scalar(Got::Container);
        }
    }
    bool start_array(std::size_t) {
        bytes_.MarkValue();
        // key_ still holds the member whose value this list is, so a list is entered only under
        // the one name that takes it.
        if (level_ == Level::Root && key_ == kRootEntries) {
            level_ = Level::Entries;
            return true;
        }
        if (level_ == Level::Entry && key_ == kCards) {
            level_ = Level::Cards;
            return true;
        }
        // The photos list first hands on the entry (see StartPhotos), and the data list first
        // checks the photo's other members.
        if (level_ == Level::Entry && key_ == kPhotos) return StartPhotos();
        if (level_ == Level::Photo && key_ == kData) return StartPhotoData();
        if (level_ == Level::Entry && key_ == kTags) {
            level_ = Level::Tags;
            return true;
        }
        if (level_ == Level::Root && key_ == kRootCardNotes) {
            level_ = Level::CardNotes;
            return true;
        }
        return Scalar(Got::Container);
    }
    bool key(json::string_t& name) {
        bytes_.MarkValue();
        switch (level_) {
            case Level::Root:
                // "cardNotes" came with version 2 and is refused in a version-1 backup, once the
                // version has been read.
                return Key(kRootKeys, name, seen_[0]) && InVersion(key_ != kRootCardNotes, name);
            case Level::Entry:
                // Once the photos list has begun, the entry has already gone to the sink, so a
                // member after "photos" could no longer be stored. It is refused instead.
                if (taken_) return Refuse("photos are not the entry's last field");
                return Key(kEntryKeys, name, seen_[1]) &&
                       InVersion(key_ < static_cast<int>(kEntryKeysOfVersion1), name);
            case Level::Card:
                return Key(kCardKeys, name, seen_[2]);
            case Level::Photo:
                return Key(kPhotoKeys, name, seen_[3]);
            case Level::CardNote:
                return Key(kNoteKeys, name, seen_[4]);
            default:
                return Refuse("unexpected key");
        }
    }
    bool end_object() {
        bytes_.MarkValue();
        switch (level_) {
            case Level::Root:
                level_ = Level::Done;
                return EndRoot();
            case Level::Entry:
                return EndEntry();
            case Level::Card:
                // Both "place" and "card" are required before the card joins the entry.
                if (!Missing(kCardKeys, seen_[2])) return false;
                entry_.cards.push_back(card_);
                level_ = Level::Cards;
                return true;
            case Level::Photo:
                // All five photo members are required. "data" is already marked by then, because
                // StartPhotoData set its bit.
                if (!Missing(kPhotoKeys, seen_[3])) return false;
                ++photoCount_;
                level_ = Level::Photos;
                return true;
            case Level::CardNote:
                return EndNote();
            default:
                return Refuse("unexpected end of an object");
        }
    }
    bool end_array() {
        bytes_.MarkValue();
        if (level_ == Level::Entries) {
            level_ = Level::Root;
            return true;
        }
        // Cards, tags and photos are all lists inside an entry, so closing any of them returns to
        // the entry.
        if (level_ == Level::Cards || level_ == Level::Tags || level_ == Level::Photos) {
            level_ = Level::Entry;
            return true;
        }
        if (level_ == Level::CardNotes) {
            level_ = Level::Root;
            return true;
        }
        if (level_ == Level::PhotoData) return EndPhotoData();
        return Refuse("unexpected end of a list");
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) {
        // A failure already recorded is kept. When the byte stream stopped early (cancel, length
        // limit, NUL or read error), the parser sees an early end, and StoppedEarly reports the
        // real reason instead of the syntax error.
        if (failure_.kind != Fault::None || StoppedEarly()) return false;
        failure_ = {
            Fault::BadBackup,
            {},
            "not valid JSON: byte " + std::to_string(position) + ": " + ParseMessage(ex.what())};
        return false;
    }

    // True, with the failure set, when the bytes ended before the file did.
    bool StoppedEarly() {
        // Stopped() is set by underflow. Each kind of stop becomes its own kind of failure, so a
        // cancel is not mistaken for a bad file.
        switch (bytes_.Stopped()) {
            case BackupBytes::Stop::Cancelled:
                failure_ = {Fault::Cancelled, {}, "cancelled"};
                return true;
            case BackupBytes::Stop::TooLong:
                failure_ = {Fault::BadBackup,
                            {},
                            "a value longer than " + std::to_string(kMaxBackupValueBytes >> 20) +
                                " MB near byte " + std::to_string(bytes_.Consumed())};
                return true;
            case BackupBytes::Stop::ReadError:
                // The errno saved at the failed read is used, not the current errno, which later
                // calls may have changed.
                failure_ = {Fault::Io, {}, std::strerror(bytes_.ReadErrno())};
                return true;
            case BackupBytes::Stop::NulByte:
                failure_ = {
                    Fault::BadBackup,
                    {},
                    "not valid JSON: byte " + std::to_string(bytes_.NulAt()) + ": a NUL byte"};
                return true;
            case BackupBytes::Stop::None:
                break;
        }
        return false;
    }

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

    bool Refuse(const std::string& why) {
        // Levels inside an entry (the entry, its cards, tags, photos and photo data) prefix the
        // reason with the entry number, as in "entry 3: more than 22 cards". Root-level and
        // card-note reasons carry no prefix.
        const bool inEntry = level_ != Level::Top && level_ != Level::Root &&
                             level_ != Level::Entries && level_ != Level::CardNotes &&
                             level_ != Level::CardNote && level_ != Level::Done;
        failure_ = {Fault::BadBackup,
                    {},
                    (inEntry ? "entry " + std::to_string(index_) + ": " : std::string()) + why};
        return false;
    }

    template <std::size_t N>
    bool Key(const std::string_view (&keys)[N], const std::string& name, unsigned& seen) {
        // key_ is set even when the name is refused, and later value events use it to pick the
        // member.
        key_ = KeyIndex(keys, name);
        if (key_ < 0) return Refuse("unknown field '" + Shown(name) + "'");
        // One bit per known name finds a repeat without storing any names. A second "uid" in one
        // entry finds bit 0 already set.
        if (seen & (1u << key_)) return Refuse("duplicate key '" + Shown(name) + "'");
        seen |= 1u << key_;
        return true;
    }

    // What came with a later version has no place in an older backup.
    bool InVersion(bool inVersion1, const std::string& name) {
        // Only a version of exactly 1 restricts names, and only fields introduced later are
        // refused.
        if (inVersion1 || version_ != 1) return true;
        return Refuse("field '" + Shown(name) + "' in a backup of version 1");
    }

    template <std::size_t N>
    bool Missing(const std::string_view (&keys)[N], unsigned seen, std::size_t required = N) {
        // Names are checked in list order, so the first absent one is reported. For the root that
        // is format, then version, then entries.
        for (std::size_t i = 0; i < required; ++i) {
            if (!(seen & (1u << i))) return Refuse("missing field '" + std::string(keys[i]) + "'");
        }
        return true;
    }

    template <typename Int>
    bool Integer(Got got, Int& out, std::string_view name) {
        // The value must fit the destination type. For an int destination, 3000000000 is refused
        // as out of range, while a string gets "wrong type".
        if (got == Got::Integer && integer_ >= std::numeric_limits<Int>::min() &&
            integer_ <= std::numeric_limits<Int>::max()) {
            out = static_cast<Int>(integer_);
            return true;
        }
        if (got == Got::Integer || got == Got::Number)
            return Refuse("field '" + std::string(name) + "' is not an integer in range");
        return WrongType(name);
    }
    bool WrongType(std::string_view name) {
        return Refuse("field '" + std::string(name) + "' has the wrong type");
    }
    // Text longer than the field takes is refused before it is kept.
    bool Text(Got got, std::string& out, std::size_t limit, std::string_view name) {
        if (got != Got::String) return WrongType(name);
        // The limit is in bytes of the decoded UTF-8 string, checked before the string is moved
        // into the entry.
        if (string_->size() > limit) return Refuse(std::string(name) + " is too long");
        out = std::move(*string_);
        return true;
    }

    bool Scalar(Got got) {
        bytes_.MarkValue();
        switch (level_) {
            case Level::Top:
                return Refuse("not a journal backup");
            case Level::Root:
                return RootValue(got);
            case Level::Entries:
                ++index_;
                // Switching to the entry level makes Refuse add "entry N: " to the message. This
                // is the one case where a non-object in the list is still numbered.
                level_ = Level::Entry;  // so that the reason names the entry
                return Refuse("not an object");
            case Level::Entry:
                return EntryValue(got);
            case Level::Cards:
                return Refuse("a card is not an object");
            case Level::Card:
                // key_ is 0 for "place" and 1 for "card", as in kCardKeys.
                return Integer(got, key_ == 0 ? card_.place : card_.card, kCardKeys[key_]);
            case Level::Photos:
                return Refuse("a photo is not an object");
            case Level::Photo:
                return PhotoValue(got);
            case Level::PhotoData:
                return PhotoPiece(got);
            case Level::Tags:
                if (got != Got::String) return WrongType("tags");
                // The tag count and the tag length are both checked before the tag is kept.
                if (entry_.tags.size() >= kMaxTags) return Refuse("too many tags");
                if (string_->size() > kMaxTagBytes) return Refuse("tag is too long");
                entry_.tags.push_back(std::move(*string_));
                return true;
            case Level::CardNotes:
                return Refuse("a card note is not an object");
            case Level::CardNote:
                if (key_ == 0) return Integer(got, note_.card, kNoteKeys[0]);
                return Text(got, note_.text, kMaxCardNoteBytes, kNoteKeys[1]);
            case Level::Done:
                break;
        }
        return Refuse("content after the end");
    }

    bool RootValue(Got got) {
        switch (key_) {
            case kRootFormat:
                if (got != Got::String || *string_ != kFormat)
                    return Refuse("not a journal backup");
                return true;
            case kRootVersion:
                // A version that is missing its integer form (for example "2" as a string), or
                // that is 0 or negative, is refused.
                if (got != Got::Integer || integer_ < 1) return Refuse("no valid version");
                // A newer version gets its own failure kind, so a caller can tell "too new" apart
                // from "broken".
                if (integer_ > kBackupVersion) {
                    failure_ = {Fault::NewerBackup,
                                {},
                                "made by a newer version (backup version " +
                                    std::to_string(integer_) + ", this one reads up to " +
                                    std::to_string(kBackupVersion) + ")"};
                    return false;
                }
                version_ = integer_;
                return true;
            case kRootCardNotes:
                // A list here is taken by start_array, so any scalar or object in this place is
                // the wrong type.
                return WrongType(kRootKeys[kRootCardNotes]);
            default:
                // Only "entries" is left, and its list is taken by start_array. Anything else in
                // that place means no list.
                return Refuse("no list of entries");
        }
    }

    bool EntryValue(Got got) {
        const std::string_view name = kEntryKeys[key_];
        Entry& e = entry_;
        switch (static_cast<EntryKey>(key_)) {
            case kUid:
                // A uid longer than 32 bytes is refused here. Everything else about the entry is
                // left to CheckEntry in TakeEntry.
                return Text(got, e.uid, 32, name);
            case kCreated:
                return Integer(got, e.createdUnix, name);
            case kOffset:
                return Integer(got, e.utcOffsetMinutes, name);
            case kZone:
                return Text(got, e.zone, kMaxZoneBytes, name);
            case kSpreadType:
                return Integer(got, e.spreadType, name);
            case kCaption:
                return Text(got, e.spreadCaption, kMaxCaptionBytes, name);
            case kQuestion:
                return Text(got, e.question, kMaxQuestionBytes, name);
            case kNotes:
                return Text(got, e.notes, kMaxNotesBytes, name);
            case kReading:
                return Text(got, e.reading, kMaxReadingBytes, name);
            case kUpdated:
                return Integer(got, e.updatedUnix, name);
            case kManual:
                if (got != Got::Bool) return WrongType(name);
                e.manual = boolean_;
                return true;
            case kQuerent:
                return Text(got, e.querent, kMaxQuerentBytes, name);
            case kOutcome:
                if (got != Got::String) return WrongType(name);
                // The outcome must match one of the names exactly. Its position becomes the
                // Outcome value, so "partly" gives 2.
                for (std::size_t i = 0; i < std::size(kOutcomes); ++i) {
                    if (*string_ == kOutcomes[i]) {
                        e.outcome = static_cast<Outcome>(i);
                        return true;
                    }
                }
                return Refuse("unknown outcome '" + Shown(*string_) + "'");
            case kOutcomeNote:
                return Text(got, e.outcomeNote, kMaxNotesBytes, name);
            case kDay:
                // Only a length of at most ten bytes is enforced here.
                return Text(got, e.day, 10, name);
            case kEveningNote:
                return Text(got, e.eveningNote, kMaxNotesBytes, name);
            // Lists under these names go through start_array. Reaching here means a scalar or
            // object came in their place.
            case kCards:
            case kTags:
            case kPhotos:
                break;
        }
        return WrongType(name);
    }

    bool EndNote() {
        // The note is checked by CheckCardNote before its card number is used as a bit position.
        if (!Missing(kNoteKeys, seen_[4])) return false;
        if (std::string why = CheckCardNote(note_.card, note_.text); !why.empty())
            return Refuse("card note: " + why);
        // One bit per card number finds a second note on the same card: card 16 sets bit 16.
        const std::uint32_t bit = 1U << note_.card;
        if (notesSeen_ & bit) return Refuse("two notes on card " + std::to_string(note_.card));
        notesSeen_ |= bit;
        level_ = Level::CardNotes;
        // Each note goes to the sink as soon as it closes. None is kept here.
        return Sunk(sink_.TakeCardNote(note_));
    }

    // Checks the entry and hands it on: at its end, or at its photos, which
    // then go straight to the entry kept.
    bool TakeEntry() {
        // Only the first version's fields are required: the practice's and
        // the photos may be left out.
        if (!Missing(kEntryKeys, seen_[1], kEntryKeysOfVersion1)) return false;
        // CheckEntry runs on the whole entry once all its fields but the photos are in. The uid
        // set spans the whole file, so two entries with the same uid anywhere are refused.
        if (std::string why = CheckEntry(entry_, true); !why.empty()) return Refuse(why);
        if (!uids_.insert(entry_.uid).second) return Refuse("uid appears twice");
        // taken_ is set before the sink call so that EndEntry does not hand the entry on a second
        // time. It also makes key() refuse members after the photos.
        taken_ = true;
        // The sink gets the entry by reference. StartPhotoData later passes entry_.id to
        // PhotoBegin.
        return Sunk(sink_.TakeEntry(entry_));
    }

    // A sink's failure stops the parse with the sink's own reason.
    bool Sunk(Failure failure) {
        if (failure.kind == Fault::None) return true;
        failure_ = std::move(failure);
        return false;
    }

    bool StartPhotos() {
        // The entry is handed on before its first photo, so the photos can stream to an entry the
        // sink already holds. photoCount_ restarts at 0 for each entry.
        if (!TakeEntry()) return false;
        photoCount_ = 0;
        level_ = Level::Photos;
        return true;
    }

    bool PhotoValue(Got got) {
        const std::string_view name = kPhotoKeys[key_];
        switch (static_cast<PhotoKey>(key_)) {
            case kWidth:
                return Integer(got, photo_.width, name);
            case kHeight:
                return Integer(got, photo_.height, name);
            case kBytes:
                return Integer(got, photoBytes_, name);
            case kThumbnail:
                if (got != Got::String) return WrongType(name);
                // The encoded length is capped at the base64 length of kMaxThumbnailBytes, that is
                // ceil(max / 3) * 4: a maximum of 30000 bytes allows 40000 characters. The text is
                // decoded straight into thumbnail_.
                if (string_->size() > (kMaxThumbnailBytes + 2) / 3 * 4 ||
                    !DecodeBase64(*string_, thumbnail_))
                    return Refuse("a photo's thumbnail is not base64 within limits");
                return true;
            case kData:
                break;
        }
        return WrongType(name);
    }

    bool StartPhotoData() {
        // "data" is counted as present, since its list is what is opening. Width, height, bytes
        // and thumbnail must therefore all come before "data" in the photo's object.
        if (!Missing(kPhotoKeys, seen_[3] | (1u << kData))) return false;
        photo_.thumbnail = thumbnail_;
        // The photo is checked from its declared size and thumbnail, with no file bytes, before
        // any of them arrive.
        if (std::string why = CheckPhoto(photo_.width, photo_.height, photoBytes_, {}, thumbnail_);
            !why.empty())
            return Refuse(why);
        level_ = Level::PhotoData;
        return Sunk(sink_.PhotoBegin(entry_.id, photoCount_, photo_, photoBytes_));
    }

    bool PhotoPiece(Got got) {
        // Each piece is decoded into the reused piece_ buffer and passed to the sink. No photo is
        // ever held whole.
        if (got != Got::String || !DecodeBase64(*string_, piece_))
            return Refuse("a photo's data is not base64");
        // photoGot_ never exceeds photoBytes_, so the difference is never negative. With 10 bytes
        // declared and 8 received, a 3-byte piece is refused.
        if (piece_.size() > static_cast<std::uint64_t>(photoBytes_ - photoGot_))
            return Refuse("a photo's data is longer than its size");
        photoGot_ += static_cast<std::int64_t>(piece_.size());
        // The first eight bytes are gathered across pieces. Pieces of 3 and 10 bytes contribute 3
        // and then 5.
        if (photoHead_.size() < 8) photoHead_ += piece_.substr(0, 8 - photoHead_.size());
        return Sunk(sink_.PhotoBytes(piece_));
    }

    bool EndPhotoData() {
        // The pieces must add up to exactly the declared size.
        if (photoGot_ != photoBytes_) return Refuse("a photo's data is shorter than its size");
        // The first eight bytes, however they were split into pieces, must show a JPEG or PNG
        // file.
        if (!IsJpegOrPng(photoHead_)) return Refuse("a photo is not a JPEG or PNG file");
        level_ = Level::Photo;
        return Sunk(sink_.PhotoEnd());
    }

    bool EndEntry() {
        // An entry without photos is handed on here. One that had photos was handed on at its
        // photos.
        if (!taken_ && !TakeEntry()) return false;
        level_ = Level::Entries;
        // The larger of the estimate and the count so far is passed, so a total of 0 (as from
        // ParseBackup) or a low estimate never reports more done than in all.
        if (control_.progress) control_.progress(index_, std::max(total_, index_));
        // Cancellation is checked after each entry as well as once per block in underflow.
        if (control_.cancel != nullptr && control_.cancel->load(std::memory_order_relaxed)) {
            failure_ = {Fault::Cancelled, {}, "cancelled"};
            return false;
        }
        return true;
    }

    bool EndRoot() {
        // The three required members are checked in a fixed order, so the reason names the first
        // one absent.
        if (!(seen_[0] & (1u << kRootFormat))) return Refuse("not a journal backup");
        if (!(seen_[0] & (1u << kRootVersion))) return Refuse("no valid version");
        if (!(seen_[0] & (1u << kRootEntries))) return Refuse("no list of entries");
        return true;
    }

    BackupBytes& bytes_;
    BackupSink& sink_;
    const BackupControl& control_;
    std::int64_t total_ = 0;
    Level level_ = Level::Top;
    // This is the position of the last name read at the current level, or -1 before any name.
    int key_ = -1;
    // Members met in the root, the entry, the card, the photo, a card note.
    unsigned seen_[5] = {};
    std::int64_t version_ = 0;  // 0 until read
    CardNote note_;
    // One bit per card number.
    std::uint32_t notesSeen_ = 0;  // cards with a note read
    // index_ counts every object in the entries list that was opened, and is used in messages and
    // progress.
    std::int64_t index_ = 0;       // entries begun
    Entry entry_;
    Card card_;
    bool taken_ = false;  // the entry was handed on at its photos
    // The photos of the current entry already closed.
    int photoCount_ = 0;
    NewPhoto photo_;
    std::string thumbnail_;
    // This is the photo's declared "bytes", against which the pieces are counted.
    std::int64_t photoBytes_ = 0;
    std::int64_t photoGot_ = 0;
    std::string photoHead_;  // the first bytes of the photo's file
    // A scratch buffer, reused for every data piece.
    std::string piece_;
    // The uids of every entry handed on from this file.
    std::unordered_set<std::string> uids_;
    bool boolean_ = false;
    std::int64_t integer_ = 0;
    // Valid only during a string event.
    std::string* string_ = nullptr;
    Failure failure_;
};

}  // namespace

BackupBytes::BackupBytes(std::string_view text, const std::atomic<bool>* cancel)
    : text_(text), cancel_(cancel) {}

BackupBytes::BackupBytes(int fd, const std::atomic<bool>* cancel)
    : fd_(fd), cancel_(cancel), block_(kBlock) {}

// base_ counts the bytes of all earlier blocks. Adding the offset within the current block gives
// the position in the whole stream.
std::uint64_t BackupBytes::Consumed() const {
    return base_ + static_cast<std::uint64_t>(gptr() - eback());
}

BackupBytes::int_type BackupBytes::underflow() {
    // Bytes are still left in the current block.
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // A stop is final. Every later call returns end of input.
    if (stop_ != Stop::None) return traits_type::eof();
    // The block just used is counted, and the get area is emptied so that a stop leaves no old
    // bytes behind it.
    base_ += static_cast<std::uint64_t>(egptr() - eback());
    setg(nullptr, nullptr, nullptr);
    // Checked once a block: cheap, and soon enough for a person waiting.
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
        stop_ = Stop::Cancelled;
        return traits_type::eof();
    }
    // This is checked once per block, so a single value may run up to one block past the limit
    // before it is refused.
    if (limit_ && base_ - mark_ > kMaxBackupValueBytes) {
        stop_ = Stop::TooLong;
        return traits_type::eof();
    }
    if (fd_ < 0) {
        // In-memory text is served in slices of at most kBlock bytes, the same size as the file
        // path uses.
        const std::size_t n = std::min(kBlock, text_.size() - textAt_);
        if (n == 0) return traits_type::eof();
        char* start = const_cast<char*>(text_.data() + textAt_);
        textAt_ += n;
        CutAtNul(start, n);
        // A NUL as the first byte of the slice leaves an empty area, so the input ends at once.
        if (gptr() == egptr()) return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }
    for (;;) {
        const ssize_t n = read(fd_, block_.data(), block_.size());
        // A read interrupted by a signal is retried.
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
    // Only the bytes before the first NUL are given to the parser, and stop_ ends the input after
    // them. With base_ at 65536 and the NUL at index 10, nulAt_ becomes 65546.
    const auto* nul = static_cast<char*>(std::memchr(start, 0, n));
    if (nul != nullptr) {
        n = static_cast<std::size_t>(nul - start);
        stop_ = Stop::NulByte;
        nulAt_ = base_ + n;
    }
    setg(start, start, start + n);
}

std::int64_t CountBackupEntries(BackupBytes& bytes) {
    // The length limit is turned off for counting, since nothing is kept. Counting reads the
    // stream to its end, so reading the backup itself needs its bytes again from the start.
    bytes.LimitValues(false);
    std::int64_t count = 0;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Braces inside strings are skipped, and an escaped quote does not end a string.
    for (int c = bytes.sbumpc(); c != std::char_traits<char>::eof(); c = bytes.sbumpc()) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // An object inside the list inside the root: an entry.
            if (c == '{' && depth == 2) ++count;
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return count;
}

Failure ReadBackup(BackupBytes& bytes, BackupSink& sink, const BackupControl& control,
                   std::int64_t total) {
    // nlohmann-json skips a byte order mark; the format has none.
    if (bytes.sgetc() == 0xEF)
        return {Fault::BadBackup, {}, "not valid JSON: byte 0: a byte order mark"};
    // Progress starts at 0 of the total before anything is read.
    if (control.progress) control.progress(0, total);
    Reader reader(bytes, sink, control, total);
    std::istream in(&bytes);
    // Strict parsing refuses anything after the root value, and comments are refused.
    const bool whole = nlohmann::json::sax_parse(in, &reader, nlohmann::json::input_format_t::json,
                                                 /*strict=*/true, /*ignore_comments=*/false);
    // What ended the input early may have come just after a whole document.
    if (whole && !reader.StoppedEarly()) return {};
    // This covers a parse that returned false with no reason recorded.
    if (reader.failure().kind == Fault::None) return {Fault::BadBackup, {}, "not valid JSON"};
    return std::move(reader.failure());
}

void AppendBackupEntryOpen(std::string& out, const Entry& e) {
    // The entry's object is left open, without "photos" and its closing brace, so that photos can
    // be appended before AppendBackupEntryClose. "photos" must come last, because the reader
    // refuses any member after it.
    out += "{\"uid\":";
    AppendString(out, e.uid);
    out += ",\"created\":" + std::to_string(e.createdUnix);
    out += ",\"utcOffsetMinutes\":" + std::to_string(e.utcOffsetMinutes);
    out += ",\"zone\":";
    AppendString(out, e.zone);
    out += ",\"spreadType\":" + std::to_string(e.spreadType);
    out += ",\"spreadCaption\":";
    AppendString(out, e.spreadCaption);
    out += ",\"question\":";
    AppendString(out, e.question);
    out += ",\"notes\":";
    AppendString(out, e.notes);
    out += ",\"cards\":[";
    for (std::size_t i = 0; i < e.cards.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"place\":" + std::to_string(e.cards[i].place) +
               ",\"card\":" + std::to_string(e.cards[i].card) + "}";
    }
    out += "],\"reading\":";
    AppendString(out, e.reading);
    out += ",\"manual\":";
    out += e.manual ? "true" : "false";
    out += ",\"updated\":" + std::to_string(e.updatedUnix);
    out += ",\"querent\":";
    AppendString(out, e.querent);
    out += ",\"tags\":[";
    for (std::size_t i = 0; i < e.tags.size(); ++i) {
        if (i > 0) out += ',';
        AppendString(out, e.tags[i]);
    }
    out += "],\"outcome\":";
    // The outcome's numeric value indexes kOutcomes, the same table the reader matches against.
    AppendString(out, kOutcomes[static_cast<std::size_t>(e.outcome)]);
    out += ",\"outcomeNote\":";
    AppendString(out, e.outcomeNote);
    out += ",\"day\":";
    AppendString(out, e.day);
    out += ",\"eveningNote\":";
    AppendString(out, e.eveningNote);
}

void AppendPhotoHead(std::string& out, bool first, int width, int height, std::int64_t bytes,
                     std::string_view thumbnail) {
    // The first photo opens the entry's "photos" list, and each later photo is preceded only by a
    // comma. The "data" list is left open for the pieces.
    out += first ? ",\"photos\":[" : ",";
    out += "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"bytes\":" + std::to_string(bytes) + ",\"thumbnail\":";
    AppendBase64(out, thumbnail);
    out += ",\"data\":[";
}

void AppendPhotoPiece(std::string& out, bool first, std::string_view bytes) {
    // Pieces after the first are separated by a comma and a line break.
    if (!first) out += ",\n";
    AppendBase64(out, bytes);
}

void AppendPhotoTail(std::string& out) {
    // This closes the "data" list and the photo's object.
    out += "]}";
}

void AppendBackupEntryClose(std::string& out, bool hadPhotos) {
    // hadPhotos must match whether any photo was appended, because only then is there an open
    // photos list to close.
    if (hadPhotos) out += ']';
    out += '}';
}

void AppendBackupEntry(std::string& out, const Entry& e) {
    AppendBackupEntryOpen(out, e);
    AppendBackupEntryClose(out, false);
}

// The bytes are written in slices of kPhotoPiece. A photo of kPhotoPiece * 2 + 10 bytes gives
// three pieces, and a photo with no bytes gives an empty "data" list.
void AppendBackupPhoto(std::string& out, bool first, const NewPhoto& photo) {
    AppendPhotoHead(out, first, photo.width, photo.height,
                    static_cast<std::int64_t>(photo.bytes.size()), photo.thumbnail);
    for (std::size_t at = 0; at < photo.bytes.size(); at += kPhotoPiece)
        AppendPhotoPiece(out, at == 0, photo.bytes.substr(at, kPhotoPiece));
    AppendPhotoTail(out);
}

std::string BackupHead() {
    // The head always carries the current version. It opens the root and the entries list, which
    // BackupTail closes.
    return "{\"format\":\"" + std::string(kFormat) +
           "\",\"version\":" + std::to_string(kBackupVersion) + ",\"entries\":[\n";
}

std::string BackupTail(const std::vector<CardNote>& notes) {
    // This closes the entries list and writes the card notes, which the reader accepts only from
    // version 2 on. It then closes the root with a final newline.
    std::string out = "\n],\"cardNotes\":[";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        out += i > 0 ? ",\n" : "\n";
        out += "{\"card\":" + std::to_string(notes[i].card) + ",\"text\":";
        AppendString(out, notes[i].text);
        out += '}';
    }
    out += "]}\n";
    return out;
}

std::string WriteBackup(const std::vector<Entry>& entries, const std::vector<CardNote>& notes) {
    std::string out = BackupHead();
    // The entries are separated by a comma and a line break, matching what BackupHead and
    // BackupTail put around them.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ",\n";
        AppendBackupEntry(out, entries[i]);
    }
    out += BackupTail(notes);
    return out;
}

Result<std::vector<Entry>> ParseBackup(const std::string& text, std::vector<CardNote>* notes) {
    std::vector<Entry> entries;
    Failure failure;
    try {
        // This sink keeps every entry and, when a list is given, every card note.
        struct Collect : BackupSink {
            std::vector<Entry>& entries;
            std::vector<CardNote>* notes;
            Collect(std::vector<Entry>& list, std::vector<CardNote>* noteList)
                : entries(list), notes(noteList) {}
            Failure TakeEntry(Entry& entry) override {
                entries.push_back(entry);
                return {};
            }
            Failure TakeCardNote(CardNote& note) override {
                if (notes != nullptr) notes->push_back(std::move(note));
                return {};
            }
        } collect(entries, notes);
        BackupBytes bytes(text);
        // There is no progress and no cancel for this in-memory read, and the total is 0.
        failure = ReadBackup(bytes, collect, {}, 0);
    } catch (const std::bad_alloc&) {
        // Running out of memory while parsing is reported as an I/O failure, not thrown.
        failure = {Fault::Io, {}, "out of memory"};
    }
    // On any failure, no entries are returned, even those already collected.
    if (failure.kind != Fault::None) return failure;
    return entries;
}

}  // namespace ovlanta::journal
