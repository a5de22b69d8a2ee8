// The writer of a backup: the whole file at once, or an entry, a photo and
// a piece of a photo's file at a time, as the store streams a journal out.
#include <cstdint>
#include <string>
#include <string_view>

#include "journal/backup_format.h"
#include "journal/backup_text.h"
#include "journal/journal.h"

namespace ovlanta::journal {

using backup::AppendBase64;
using backup::AppendString;
using backup::kBackupVersion;
using backup::kFormat;
using backup::kOutcomes;

namespace {

// ,"key": and the value, as each field after an object's first is written.
void AppendText(std::string& out, std::string_view key, std::string_view text) {
    // Each field written this way begins with its comma, so it can never be an object's first; the
    // entry's uid is written straight after the brace for that reason.
    out += ",\"";
    out += key;
    out += "\":";
    AppendString(out, text);
}

// The number goes in bare, as a JSON number, not a string.
void AppendNumber(std::string& out, std::string_view key, std::int64_t number) {
    out += ",\"";
    out += key;
    out += "\":" + std::to_string(number);
}

}  // namespace

// Leaves the entry's object open so photos can be streamed into it; every call must be followed by
// any photos and then AppendBackupEntryClose, told whether a photo was written, or the JSON stays
// unbalanced.
void AppendBackupEntryOpen(std::string& out, const Entry& e) {
    out += "{\"uid\":";
    AppendString(out, e.uid);
    AppendNumber(out, "created", e.createdUnix);
    AppendNumber(out, "utcOffsetMinutes", e.utcOffsetMinutes);
    AppendText(out, "zone", e.zone);
    AppendNumber(out, "spreadType", e.spreadType);
    AppendText(out, "spreadCaption", e.spreadCaption);
    AppendText(out, "question", e.question);
    AppendText(out, "notes", e.notes);
    out += ",\"cards\":[";
    for (std::size_t i = 0; i < e.cards.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"place\":" + std::to_string(e.cards[i].place) +
               ",\"card\":" + std::to_string(e.cards[i].card) + "}";
    }
    out += ']';
    AppendText(out, "reading", e.reading);
    out += ",\"manual\":";
    out += e.manual ? "true" : "false";
    AppendNumber(out, "updated", e.updatedUnix);
    AppendText(out, "querent", e.querent);
    out += ",\"tags\":[";
    for (std::size_t i = 0; i < e.tags.size(); ++i) {
        if (i > 0) out += ',';
        AppendString(out, e.tags[i]);
    }
    out += ']';
    // The outcome's value indexes the names, so Outcome::Partly (2) is written as "partly".
    AppendText(out, "outcome", kOutcomes[static_cast<std::size_t>(e.outcome)]);
    AppendText(out, "outcomeNote", e.outcomeNote);
    AppendText(out, "day", e.day);
    AppendText(out, "eveningNote", e.eveningNote);
}

void AppendPhotoHead(std::string& out, bool first, int width, int height, std::int64_t bytes,
                     std::string_view thumbnail) {
    // The first photo opens the entry's "photos" array, which AppendBackupEntryClose closes only
    // when told hadPhotos.
    out += first ? ",\"photos\":[" : ",";
    out += "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"bytes\":" + std::to_string(bytes) + ",\"thumbnail\":";
    AppendBase64(out, thumbnail);
    // The file goes as an array of base64 strings, one per piece, so no single string has to hold
    // the whole photo; AppendPhotoTail closes both the array and the photo's object.
    out += ",\"data\":[";
}

void AppendPhotoPiece(std::string& out, bool first, std::string_view bytes) {
    // Pieces after the first are parted by a comma and a line break.
    if (!first) out += ",\n";
    AppendBase64(out, bytes);
}

void AppendPhotoTail(std::string& out) {
    out += "]}";
}

void AppendBackupEntryClose(std::string& out, bool hadPhotos) {
    if (hadPhotos) out += ']';
    out += '}';
}

void AppendBackupEntry(std::string& out, const Entry& e) {
    AppendBackupEntryOpen(out, e);
    AppendBackupEntryClose(out, false);
}

void AppendBackupPhoto(std::string& out, bool first, const NewPhoto& photo) {
    AppendPhotoHead(out, first, photo.width, photo.height,
                    static_cast<std::int64_t>(photo.bytes.size()), photo.thumbnail);
    // Pieces are kPhotoPiece bytes, the last one shorter where substr clips it; an empty file
    // writes no piece and leaves data an empty array.
    for (std::size_t at = 0; at < photo.bytes.size(); at += kPhotoPiece)
        AppendPhotoPiece(out, at == 0, photo.bytes.substr(at, kPhotoPiece));
    AppendPhotoTail(out);
}

// Opens the top object and its entries array; BackupTail's leading line break and bracket close
// that array.
std::string BackupHead() {
    return "{\"format\":\"" + std::string(kFormat) +
           "\",\"version\":" + std::to_string(kBackupVersion) + ",\"entries\":[\n";
}

std::string BackupTail(const std::vector<CardNote>& notes) {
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

// Entries are parted by a comma and a line break; this whole-file path writes no photos.
std::string WriteBackup(const std::vector<Entry>& entries, const std::vector<CardNote>& notes) {
    std::string out = BackupHead();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ",\n";
        AppendBackupEntry(out, entries[i]);
    }
    out += BackupTail(notes);
    return out;
}

}  // namespace ovlanta::journal
