#include "journal/entry_rules.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

#include "deckformat/card_files.h"
#include "media/text_codec.h"

namespace ovlanta::journal {
namespace {

std::string CheckText(const std::string& text, std::size_t maxBytes, const char* field) {
    if (text.size() > maxBytes) return std::string(field) + " is too long";
    if (text.find('\0') != std::string::npos) return std::string(field) + " holds a NUL";
    if (!IsValidUtf8(text)) return std::string(field) + " is not UTF-8";
    return {};
}

}  // namespace

bool IsUid(const std::string& uid) {
    if (uid.size() != 32) return false;
    for (const char c : uid) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string CheckEntry(const Entry& entry, bool requireUid) {
    if ((requireUid || !entry.uid.empty()) && !IsUid(entry.uid)) return "uid is not 32 hex digits";
    if (entry.createdUnix < 0 || entry.createdUnix > kLastUnixTime) return "date out of range";
    if (entry.updatedUnix < 0 || entry.updatedUnix > kLastUnixTime)
        return "update date out of range";
    if (entry.utcOffsetMinutes < -kMaxOffsetMinutes || entry.utcOffsetMinutes > kMaxOffsetMinutes)
        return "zone offset out of range";
    if (entry.spreadType < kFirstSpreadType || entry.spreadType > kLastSpreadType)
        return "unknown spread type";
    if (entry.cards.size() > static_cast<std::size_t>(kJournalCards)) return "more than 22 cards";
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
    for (const auto& [text, limit, field] :
         {std::tuple{&entry.spreadCaption, kMaxCaptionBytes, "spread caption"},
          std::tuple{&entry.zone, kMaxZoneBytes, "zone"},
          std::tuple{&entry.question, kMaxQuestionBytes, "question"},
          std::tuple{&entry.notes, kMaxNotesBytes, "notes"},
          std::tuple{&entry.reading, kMaxReadingBytes, "reading"}}) {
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
    if (!head.empty() && !IsJpegOrPng(head)) return "photo is not a JPEG or PNG file";
    if (thumbnail.empty() || thumbnail.size() > kMaxThumbnailBytes || !IsJpegOrPng(thumbnail))
        return "photo's small picture is not a JPEG or PNG file within limits";
    return {};
}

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
        uid += kHex[b >> 4];
        uid += kHex[b & 0xF];
    }
    return uid;
}

}  // namespace ovlanta::journal
