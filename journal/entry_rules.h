#pragma once
// What an entry must be before the journal keeps it, whether it comes from
// the window or from a backup, and the making of its uid.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal.h"

namespace ovlanta::journal {

inline constexpr std::int64_t kLastUnixTime = 253402300799;  // 9999-12-31 23:59:59 UTC
inline constexpr int kMaxOffsetMinutes = 18 * 60;
inline constexpr std::size_t kMaxCaptionBytes = 512;
inline constexpr std::size_t kMaxZoneBytes = 128;
inline constexpr std::size_t kMaxQuestionBytes = 4096;
inline constexpr std::size_t kMaxNotesBytes = 1 << 20;
inline constexpr std::size_t kMaxReadingBytes = 4 << 20;
inline constexpr std::size_t kMaxQuerentBytes = 256;
inline constexpr std::size_t kMaxTagBytes = 128;
inline constexpr std::size_t kMaxTags = 64;
inline constexpr std::size_t kMaxCardNoteBytes = 1 << 20;

// Empty when the entry may be kept; otherwise what is wrong with it. The
// uid may be empty unless requireUid.
std::string CheckEntry(const Entry& entry, bool requireUid);
// Empty when a photo of these sizes and bytes may be kept; otherwise why
// not. head is the start of the file (its first 8 bytes are enough), or
// empty when the file is yet to come.
std::string CheckPhoto(int width, int height, std::int64_t bytes, std::string_view head,
                       std::string_view thumbnail);
// True when the bytes start like a JPEG or a PNG file.
bool IsJpegOrPng(std::string_view head);
bool IsUid(const std::string& uid);
// Empty when the tags may be kept (each a line without a comma, none twice).
std::string CheckTags(const std::vector<std::string>& tags);
// "YYYY-MM-DD" of a real date.
bool IsDay(const std::string& day);
// Empty when the note's text may be kept.
std::string CheckCardNote(int card, const std::string& text);
// 128 bits from the kernel's random source as 32 lower-case hex digits;
// empty if the kernel would not give them.
std::string NewUid();

}  // namespace ovlanta::journal
