// The values of a backup, each checked as it comes, and the checks on a
// whole entry, photo or card note before it is handed on.
#include <string>

#include "journal/backup_reader.h"
#include "journal/backup_text.h"
#include "journal/entry_rules.h"
#include "journal/journal.h"

namespace ovlanta::journal::backup {

// The int64 read is checked against the field's own type before it is stored: were Int 32-bit,
// 3000000000 would be refused as out of range. Fractions and integers beyond int64 come as Number
// and get the same reason; anything else is a wrong type.
template <typename Int>
bool Reader::Integer(Got got, Int& out, std::string_view name) {
    if (got == Got::Integer && integer_ >= std::numeric_limits<Int>::min() &&
        integer_ <= std::numeric_limits<Int>::max()) {
        out = static_cast<Int>(integer_);
        return true;
    }
    if (got == Got::Integer || got == Got::Number)
        return Refuse("field '" + std::string(name) + "' is not an integer in range");
    return WrongType(name);
}

bool Reader::WrongType(std::string_view name) {
    return Refuse("field '" + std::string(name) + "' has the wrong type");
}

// string_ points at the parser's buffer, good only during this event, so the text is moved out;
// the limit counts bytes, not characters.
bool Reader::Text(Got got, std::string& out, std::size_t limit, std::string_view name) {
    if (got != Got::String) return WrongType(name);
    if (string_->size() > limit) return Refuse(std::string(name) + " is too long");
    out = std::move(*string_);
    return true;
}

// Every value comes here, as do containers where none belongs, and is routed by the level it
// arrives at and, inside an object, by the key just read.
bool Reader::Scalar(Got got) {
    bytes_.MarkValue();
    switch (level_) {
        case Level::Top:
            return Refuse("not a journal backup");
        case Level::Root:
            return RootValue(got);
        case Level::Entries:
            ++index_;
            level_ = Level::Entry;  // so that the reason names the entry
            return Refuse("not an object");
        case Level::Entry:
            return EntryValue(got);
        case Level::Cards:
            return Refuse("a card is not an object");
        case Level::Card:
            // A card has two keys: 0 is place, otherwise card.
            return Integer(got, key_ == 0 ? card_.place : card_.card, kCardKeys[key_]);
        case Level::Photos:
            return Refuse("a photo is not an object");
        case Level::Photo:
            return PhotoValue(got);
        case Level::PhotoData:
            return PhotoPiece(got);
        case Level::Tags:
            if (got != Got::String) return WrongType("tags");
            // Tags are counted and sized before being added, so an overlong list is refused at its
            // first extra tag.
            if (entry_.tags.size() >= kMaxTags) return Refuse("too many tags");
            if (string_->size() > kMaxTagBytes) return Refuse("tag is too long");
            entry_.tags.push_back(std::move(*string_));
            return true;
        case Level::CardNotes:
            return Refuse("a card note is not an object");
        case Level::CardNote:
            // A note has two keys: 0 is the card, otherwise the text.
            if (key_ == 0) return Integer(got, note_.card, kNoteKeys[0]);
            return Text(got, note_.text, kMaxCardNoteBytes, kNoteKeys[1]);
        case Level::Done:
            break;
    }
    // Only Done gets here: a value after the root object closed.
    return Refuse("content after the end");
}

bool Reader::RootValue(Got got) {
    switch (key_) {
        case kRootFormat:
            // The format must equal kFormat exactly, so any other JSON object is refused as not a
            // backup.
            if (got != Got::String || *string_ != kFormat) return Refuse("not a journal backup");
            return true;
        case kRootVersion:
            if (got != Got::Integer || integer_ < 1) return Refuse("no valid version");
            // A newer version gets its own fault, so the caller can tell it from a damaged file.
            if (integer_ > kBackupVersion) {
                failure_ = {Fault::NewerBackup,
                            {},
                            "made by a newer version (backup version " + std::to_string(integer_) +
                                ", this one reads up to " + std::to_string(kBackupVersion) + ")"};
                return false;
            }
            version_ = integer_;
            return true;
        case kRootCardNotes:
            return WrongType(kRootKeys[kRootCardNotes]);
        default:
            // The only key left is entries, which must be a list.
            return Refuse("no list of entries");
    }
}

bool Reader::EntryValue(Got got) {
    const std::string_view name = kEntryKeys[key_];
    Entry& e = entry_;
    switch (static_cast<EntryKey>(key_)) {
        case kUid:
            // A uid is at most 32 bytes and a day at most 10; the other texts use their shared
            // limits.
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
            // Names are matched in kOutcomes order and their index becomes the Outcome, so the two
            // must keep the same order.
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
            return Text(got, e.day, 10, name);
        case kEveningNote:
            return Text(got, e.eveningNote, kMaxNotesBytes, name);
        case kCards:
        case kTags:
        case kPhotos:
            // These are lists, so a scalar for them is a wrong type.
            break;
    }
    return WrongType(name);
}

bool Reader::EndNote() {
    if (!Missing(kNoteKeys, seen_[4])) return false;
    // The note is checked before its card is used as a shift. Each card has one bit in notesSeen_:
    // card 5 sets 0x20, and a second note on card 5 is refused.
    if (std::string why = CheckCardNote(note_.card, note_.text); !why.empty())
        return Refuse("card note: " + why);
    const std::uint32_t bit = 1U << note_.card;
    if (notesSeen_ & bit) return Refuse("two notes on card " + std::to_string(note_.card));
    notesSeen_ |= bit;
    level_ = Level::CardNotes;
    // A note is handed on at once; card notes are never gathered here.
    return Sunk(sink_.TakeCardNote(note_));
}

bool Reader::TakeEntry() {
    // Only the first version's fields are required: the practice's and
    // the photos may be left out.
    if (!Missing(kEntryKeys, seen_[1], kEntryKeysOfVersion1)) return false;
    if (std::string why = CheckEntry(entry_, true); !why.empty()) return Refuse(why);
    // uids_ holds every uid read so far in the file, so a repeat is refused however far from the
    // first.
    if (!uids_.insert(entry_.uid).second) return Refuse("uid appears twice");
    // Set before the sink is called, so EndEntry does not hand the entry on a second time.
    taken_ = true;
    return Sunk(sink_.TakeEntry(entry_));
}

bool Reader::StartPhotos() {
    // The entry goes to the sink before its photos, so each photo's bytes can follow it straight
    // to the entry kept.
    if (!TakeEntry()) return false;
    photoCount_ = 0;
    level_ = Level::Photos;
    return true;
}

bool Reader::PhotoValue(Got got) {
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
            // The bound is the base64 length of kMaxThumbnailBytes, checked before decoding: a
            // 10-byte limit allows (10+2)/3*4 = 16 characters.
            if (string_->size() > (kMaxThumbnailBytes + 2) / 3 * 4 ||
                !DecodeBase64(*string_, thumbnail_))
                return Refuse("a photo's thumbnail is not base64 within limits");
            return true;
        case kData:
            // data is a list and goes to StartPhotoData; as a scalar it is a wrong type.
            break;
    }
    return WrongType(name);
}

bool Reader::StartPhotoData() {
    // data counts as seen here, so this checks that width, height, bytes and thumbnail all came
    // before it.
    if (!Missing(kPhotoKeys, seen_[3] | (1u << kData))) return false;
    photo_.thumbnail = thumbnail_;
    if (std::string why = CheckPhoto(photo_.width, photo_.height, photoBytes_, {}, thumbnail_);
        !why.empty())
        return Refuse(why);
    level_ = Level::PhotoData;
    return Sunk(sink_.PhotoBegin(entry_.id, photoCount_, photo_, photoBytes_));
}

// Each string in the list is one base64 piece of the file.
bool Reader::PhotoPiece(Got got) {
    if (got != Got::String || !DecodeBase64(*string_, piece_))
        return Refuse("a photo's data is not base64");
    // The bytes member bounds the data: with bytes 1000 and 900 already got, a 200-byte piece is
    // refused.
    if (piece_.size() > static_cast<std::uint64_t>(photoBytes_ - photoGot_))
        return Refuse("a photo's data is longer than its size");
    photoGot_ += static_cast<std::int64_t>(piece_.size());
    // The first 8 bytes are gathered across pieces: pieces of 3 and 10 bytes add 3, then 5.
    if (photoHead_.size() < 8) photoHead_ += piece_.substr(0, 8 - photoHead_.size());
    return Sunk(sink_.PhotoBytes(piece_));
}

bool Reader::EndPhotoData() {
    // The total must match exactly, and only the first 8 bytes decide the file type.
    if (photoGot_ != photoBytes_) return Refuse("a photo's data is shorter than its size");
    if (!IsJpegOrPng(photoHead_)) return Refuse("a photo is not a JPEG or PNG file");
    level_ = Level::Photo;
    return Sunk(sink_.PhotoEnd());
}

}  // namespace ovlanta::journal::backup
