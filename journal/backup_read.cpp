// The backup file: one JSON object holding every entry, written and read by
// this library alone. Reading is strict: a file that is not exactly what
// WriteBackup writes (apart from whitespace, member order and escapes) is
// refused whole, with the reason. It is read as a stream of events through
// nlohmann-json's SAX parser, so no more than one entry is ever held. Here
// the shape of the file: its objects, lists and keys.
#include <algorithm>
#include <cstring>
#include <istream>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "journal/backup_format.h"
#include "journal/backup_reader.h"
#include "journal/entry_rules.h"
#include "journal/journal.h"

namespace ovlanta::journal {
namespace backup {
namespace {

// nlohmann's message without its code and the token it stopped at (which
// may be megabytes long).
std::string ParseMessage(const char* what) {
    // The library's message puts its code before the first "] " and the token after "; last read";
    // only the text between them is kept, capped at 200 bytes.
    std::string_view text(what);
    if (const auto close = text.find("] "); close != std::string_view::npos)
        text.remove_prefix(close + 2);
    if (const auto last = text.find("; last read"); last != std::string_view::npos)
        text = text.substr(0, last);
    return std::string(text.substr(0, 200));
}

}  // namespace

// Names over 40 bytes are cut and marked with "...". The cut steps back over UTF-8 continuation
// bytes (10xxxxxx) so no character is split: with a two-byte character at bytes 39 and 40, the cut
// moves to 39 and 39 bytes are kept.
std::string Shown(std::string_view name) {
    constexpr std::size_t kMax = 40;
    if (name.size() <= kMax) return std::string(name);
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut)) + "...";
}

// An object opens only where the format has one, and each clears its own member bits, since
// repeats are checked per object. Elsewhere it is taken as a misplaced value, so that level's
// message explains it.
bool Reader::start_object(std::size_t) {
    bytes_.MarkValue();
    switch (level_) {
        case Level::Top:
            level_ = Level::Root;
            seen_[0] = 0;
            return true;
        case Level::Entries:
            // Entries are counted from 1 as they open, so a reason can name the entry it is in.
            ++index_;
            entry_ = Entry{};
            seen_[1] = 0;
            taken_ = false;
            level_ = Level::Entry;
            return true;
        case Level::Cards:
            if (entry_.cards.size() >= static_cast<std::size_t>(kJournalCards))
                return Refuse("more than 22 cards");
            card_ = Card{};
            seen_[2] = 0;
            level_ = Level::Card;
            return true;
        case Level::Photos:
            // The limit counts the photos finished in this entry; the per-photo state is cleared
            // here because a photo's data comes in pieces after its other members.
            if (photoCount_ >= kMaxPhotos)
                return Refuse("more than " + std::to_string(kMaxPhotos) + " photos");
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
            return Scalar(Got::Container);
    }
}

// Lists open only for entries, cards, photos, tags, cardNotes and a photo's data, each at its own
// level. A photos list first hands the entry on; a data list first checks the photo's other
// members.
bool Reader::start_array(std::size_t) {
    bytes_.MarkValue();
    if (level_ == Level::Root && key_ == kRootEntries) {
        level_ = Level::Entries;
        return true;
    }
    if (level_ == Level::Entry && key_ == kCards) {
        level_ = Level::Cards;
        return true;
    }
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

bool Reader::key(json::string_t& name) {
    bytes_.MarkValue();
    switch (level_) {
        case Level::Root:
            // cardNotes came after version 1 and is refused in a version-1 backup.
            return Key(kRootKeys, name, seen_[0]) && InVersion(key_ != kRootCardNotes, name);
        case Level::Entry:
            // Once photos have begun the entry has already been handed on, so a later member could
            // not reach it.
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

// Each close checks its required members before passing up: a card joins the entry, while a photo
// is only counted, as its bytes have already gone to the sink.
bool Reader::end_object() {
    bytes_.MarkValue();
    switch (level_) {
        case Level::Root:
            level_ = Level::Done;
            return EndRoot();
        case Level::Entry:
            return EndEntry();
        case Level::Card:
            if (!Missing(kCardKeys, seen_[2])) return false;
            entry_.cards.push_back(card_);
            level_ = Level::Cards;
            return true;
        case Level::Photo:
            if (!Missing(kPhotoKeys, seen_[3])) return false;
            // PhotoBegin is given photoCount_ before this, so an entry's first photo is 0.
            ++photoCount_;
            level_ = Level::Photos;
            return true;
        case Level::CardNote:
            return EndNote();
        default:
            return Refuse("unexpected end of an object");
    }
}

bool Reader::end_array() {
    bytes_.MarkValue();
    if (level_ == Level::Entries) {
        level_ = Level::Root;
        return true;
    }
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

bool Reader::parse_error(std::size_t position, const std::string&,
                         const nlohmann::detail::exception& ex) {
    // Only the first reason is kept. When the bytes stopped early the parser sees a cut-off
    // document, and the cause of the stop replaces its syntax message.
    if (failure_.kind != Fault::None || StoppedEarly()) return false;
    failure_ = {
        Fault::BadBackup,
        {},
        "not valid JSON: byte " + std::to_string(position) + ": " + ParseMessage(ex.what())};
    return false;
}

bool Reader::StoppedEarly() {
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
            failure_ = {Fault::Io, {}, std::strerror(bytes_.ReadErrno())};
            return true;
        case BackupBytes::Stop::NulByte:
            failure_ = {Fault::BadBackup,
                        {},
                        "not valid JSON: byte " + std::to_string(bytes_.NulAt()) + ": a NUL byte"};
            return true;
        case BackupBytes::Stop::None:
            break;
    }
    return false;
}

bool Reader::Refuse(const std::string& why) {
    // Levels inside an entry prefix the reason with its number; root-level ones, card notes
    // included, get none. Returning false stops the parser at the first refusal.
    const bool inEntry = level_ != Level::Top && level_ != Level::Root &&
                         level_ != Level::Entries && level_ != Level::CardNotes &&
                         level_ != Level::CardNote && level_ != Level::Done;
    failure_ = {Fault::BadBackup,
                {},
                (inEntry ? "entry " + std::to_string(index_) + ": " : std::string()) + why};
    return false;
}

template <std::size_t N>
bool Reader::Key(const std::string_view (&keys)[N], const std::string& name, unsigned& seen) {
    // One bit per member index: a second "uid" finds bit 0 already set. Unknown names are refused
    // before they reach the bits.
    key_ = KeyIndex(keys, name);
    if (key_ < 0) return Refuse("unknown field '" + Shown(name) + "'");
    if (seen & (1u << key_)) return Refuse("duplicate key '" + Shown(name) + "'");
    seen |= 1u << key_;
    return true;
}

bool Reader::InVersion(bool inVersion1, const std::string& name) {
    // Only a version of exactly 1 limits the keys; later versions take every listed key.
    if (inVersion1 || version_ != 1) return true;
    return Refuse("field '" + Shown(name) + "' in a backup of version 1");
}

bool Reader::EndEntry() {
    // An entry with photos was handed on when they began; one without is handed on here.
    if (!taken_ && !TakeEntry()) return false;
    level_ = Level::Entries;
    // The total is an estimate, so it is raised to the count done: with total 10 and entry 12
    // ending, progress shows 12 of 12.
    if (control_.progress) control_.progress(index_, std::max(total_, index_));
    // Cancelling is checked only between entries, after the finished one has gone to the sink.
    if (control_.cancel != nullptr && control_.cancel->load(std::memory_order_relaxed)) {
        failure_ = {Fault::Cancelled, {}, "cancelled"};
        return false;
    }
    return true;
}

bool Reader::EndRoot() {
    // Checked in this order, so a file with none of the three reads as not a journal backup.
    if (!(seen_[0] & (1u << kRootFormat))) return Refuse("not a journal backup");
    if (!(seen_[0] & (1u << kRootVersion))) return Refuse("no valid version");
    if (!(seen_[0] & (1u << kRootEntries))) return Refuse("no list of entries");
    return true;
}

// A failure from the sink becomes the read's failure and stops the parser.
bool Reader::Sunk(Failure failure) {
    if (failure.kind == Fault::None) return true;
    failure_ = std::move(failure);
    return false;
}

}  // namespace backup

// One strict SAX parse, with the Reader checking each event and handing entries, photo bytes and
// card notes to the sink; the result is empty on success, else the first failure.
Failure ReadBackup(BackupBytes& bytes, BackupSink& sink, const BackupControl& control,
                   std::int64_t total) {
    // nlohmann-json skips a byte order mark; the format has none.
    if (bytes.sgetc() == 0xEF)
        return {Fault::BadBackup, {}, "not valid JSON: byte 0: a byte order mark"};
    if (control.progress) control.progress(0, total);
    backup::Reader reader(bytes, sink, control, total);
    std::istream in(&bytes);
    // Strict mode makes anything after the root object an error; comments are not accepted.
    const bool whole = nlohmann::json::sax_parse(in, &reader, nlohmann::json::input_format_t::json,
                                                 /*strict=*/true, /*ignore_comments=*/false);
    // What ended the input early may have come just after a whole document.
    if (whole && !reader.StoppedEarly()) return {};
    // The parser can fail without any callback giving a reason; a general one is given then.
    if (reader.failure().kind == Fault::None) return {Fault::BadBackup, {}, "not valid JSON"};
    return std::move(reader.failure());
}

// Reads a backup held in memory: entries go into a vector and card notes into notes when given,
// else they are dropped. No progress or cancel is used, and running out of memory becomes an Io
// failure.
Result<std::vector<Entry>> ParseBackup(const std::string& text, std::vector<CardNote>* notes) {
    std::vector<Entry> entries;
    Failure failure;
    try {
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
        failure = ReadBackup(bytes, collect, {}, 0);
    } catch (const std::bad_alloc&) {
        failure = {Fault::Io, {}, "out of memory"};
    }
    if (failure.kind != Fault::None) return failure;
    return entries;
}

}  // namespace ovlanta::journal
