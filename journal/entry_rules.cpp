/*
 * Checks an entry, its tags, a card note and a photo against the journal's limits, and makes new
 * uids from the kernel's random source. Each check returns an empty string when all is well and
 * otherwise a short English reason for the first rule broken. CheckEntry runs the narrow checks on
 * numbers, cards, lines, outcome and day first, then CheckTags, then CheckText over every free
 * text, so the one reason that comes back names the first field to fail.
 */
#include "journal/entry_rules.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

#include "deckformat/card_files.h"
#include "media/text_codec.h"

namespace ovlanta::journal {
namespace {

// Length is counted in bytes and tested before NUL and UTF-8, so this order sets which reason a
// text breaking several rules gets.
std::string CheckText(const std::string& text, std::size_t maxBytes, const char* field) {
    if (text.size() > maxBytes) return std::string(field) + " is too long";
    if (text.find('\0') != std::string::npos) return std::string(field) + " holds a NUL";
    if (!IsValidUtf8(text)) return std::string(field) + " is not UTF-8";
    return {};
}

}  // namespace

// Duplicates are found by comparing each tag with those before it, byte for byte, so "Tag" and
// "tag" both pass; with at most kMaxTags tags that stays a few thousand comparisons.
std::string CheckTags(const std::vector<std::string>& tags) {
    if (tags.size() > kMaxTags) return "too many tags";
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::string& tag = tags[i];
        if (tag.empty()) return "an empty tag";
        if (tag.find_first_of(",\r\n") != std::string::npos)
            return "a tag holds a comma or a line break";
        if (std::string why = CheckText(tag, kMaxTagBytes, "tag"); !why.empty()) return why;
        for (std::size_t j = 0; j < i; ++j)
            if (tags[j] == tag) return "a tag comes twice";
    }
    return {};
}

bool IsDay(const std::string& day) {
    // The shape is checked first, so stoi only ever sees four or two digits. February holds 29 in
    // kDays and the leap rule below takes it away: "2023-02-29" and "1900-02-29" fail,
    // "2024-02-29" and "2000-02-29" pass, and year 0000 fails.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[i] < '0' || day[i] > '9') return false;
    const int year = std::stoi(day.substr(0, 4));
    const int month = std::stoi(day.substr(5, 2));
    const int date = std::stoi(day.substr(8, 2));
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || date < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && date == 29 && !leap) return false;
    return date <= kDays[month - 1];
}

std::string CheckCardNote(int card, const std::string& text) {
    if (card < 1 || card > kJournalCards) return "card out of range";
    return CheckText(text, kMaxCardNoteBytes, "card note");
}

// Only lower-case hex passes, the form NewUid makes; an upper-case uid is refused.
bool IsUid(const std::string& uid) {
    if (uid.size() != 32) return false;
    for (const char c : uid) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string CheckEntry(const Entry& entry, bool requireUid) {
    // An empty uid passes only when requireUid is false, as for an entry not yet saved.
    if ((requireUid || !entry.uid.empty()) && !IsUid(entry.uid)) return "uid is not 32 hex digits";
    if (entry.createdUnix < 0 || entry.createdUnix > kLastUnixTime) return "date out of range";
    if (entry.updatedUnix < 0 || entry.updatedUnix > kLastUnixTime)
        return "update date out of range";
    if (entry.utcOffsetMinutes < -kMaxOffsetMinutes || entry.utcOffsetMinutes > kMaxOffsetMinutes)
        return "zone offset out of range";
    if (entry.spreadType < kFirstSpreadType || entry.spreadType > kLastSpreadType)
        return "unknown spread type";
    if (entry.cards.size() > static_cast<std::size_t>(kJournalCards)) return "more than 22 cards";
    // Indexed by place and card number 1..22, so slot 0 stays unused; the range checks just before
    // each use keep the index within the 23 slots.
    std::array<bool, kJournalCards + 1> placeUsed{};
    std::array<bool, kJournalCards + 1> cardUsed{};
    for (const Card& card : entry.cards) {
        if (card.place < 1 || card.place > kJournalCards) return "place out of range";
        if (card.card < 1 || card.card > kJournalCards) return "card out of range";
        if (placeUsed[static_cast<std::size_t>(card.place)]) return "a place holds two cards";
        if (cardUsed[static_cast<std::size_t>(card.card)]) return "a card comes up twice";
        placeUsed[static_cast<std::size_t>(card.place)] = true;
        cardUsed[static_cast<std::size_t>(card.card)] = true;
    }
    if (entry.question.find_first_of("\r\n") != std::string::npos)
        return "question is more than one line";
    if (entry.querent.find_first_of("\r\n") != std::string::npos)
        return "querent is more than one line";
    if (entry.outcome < Outcome::Unknown || entry.outcome > Outcome::No) return "unknown outcome";
    if (!entry.day.empty() && !IsDay(entry.day)) return "day is not a date";
    if (std::string why = CheckTags(entry.tags); !why.empty()) return why;
    // Pointers keep the texts from being copied; each is checked for length, NUL and UTF-8 against
    // its own limit.
    for (const auto& [text, limit, field] :
         {std::tuple{&entry.spreadCaption, kMaxCaptionBytes, "spread caption"},
          std::tuple{&entry.zone, kMaxZoneBytes, "zone"},
          std::tuple{&entry.question, kMaxQuestionBytes, "question"},
          std::tuple{&entry.notes, kMaxNotesBytes, "notes"},
          std::tuple{&entry.reading, kMaxReadingBytes, "reading"},
          std::tuple{&entry.querent, kMaxQuerentBytes, "querent"},
          std::tuple{&entry.outcomeNote, kMaxNotesBytes, "outcome note"},
          std::tuple{&entry.eveningNote, kMaxNotesBytes, "evening note"}}) {
        std::string why = CheckText(*text, limit, field);
        if (!why.empty()) return why;
    }
    return {};
}

bool IsJpegOrPng(std::string_view head) {
    return head.starts_with("\xFF\xD8\xFF") || head.starts_with("\x89PNG\r\n\x1A\n");
}

std::string CheckPhoto(int width, int height, std::int64_t bytes, std::string_view head,
                       std::string_view thumbnail) {
    if (width < 1 || height < 1 || width > kMaxPhotoSide || height > kMaxPhotoSide)
        return "photo size out of range";
    if (bytes < 1 || bytes > kMaxPhotoBytes) return "photo file too large";
    // An empty head passes, as when the file has still to be streamed in; the thumbnail has no
    // such exemption and must be present.
    if (!head.empty() && !IsJpegOrPng(head)) return "photo is not a JPEG or PNG file";
    if (thumbnail.empty() || thumbnail.size() > kMaxThumbnailBytes || !IsJpegOrPng(thumbnail))
        return "photo's small picture is not a JPEG or PNG file within limits";
    return {};
}

// getrandom may fill fewer bytes than asked, so the loop asks again for the rest; an interrupted
// call is retried, and any other error gives an empty uid.
std::string NewUid() {
    std::array<unsigned char, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uid;
    for (const unsigned char b : bytes) {
        // The high half of each byte comes first: 0xA3 becomes "a3".
        uid += kHex[b >> 4];
        uid += kHex[b & 0xF];
    }
    return uid;
}

}  // namespace ovlanta::journal
