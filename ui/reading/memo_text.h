#pragma once
// The reading as the memo shows it.
#include <QString>
#include <string>
#include <string_view>

namespace ovlanta {

// Lines longer than this are shown as several paragraphs: the text layout
// takes time that grows with the square of a paragraph's length, so a text
// file with a line of megabytes would otherwise freeze the window.
inline constexpr qsizetype kMemoParagraphLimit = 1024;

// CR LF pairs become line breaks and one line break follows the text (the
// reading goes in as one line item). A line over kMemoParagraphLimit is cut
// after the last space before the limit, or at the limit when it has none
// (never between the halves of a surrogate pair), so wrapping looks the same.
QString MemoText(const std::string& reading);

// The same for text that goes in front of what the memo already shows: no
// line break follows it, so its last line joins the memo's first.
QString MemoLeadingText(std::string_view entries);

}  // namespace ovlanta
