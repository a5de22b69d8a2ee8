#pragma once
// The reading as the memo shows it, made of the reading's own lines.
#include <QString>
#include <string>
#include <string_view>

#include "ui/reading/reading_render.h"

namespace ovlanta {

// The lines of ReadingLines joined by line breaks, and one line break after
// them (the reading goes in as one line item), so wrapping looks the same.
QString MemoText(const std::string& reading);

// The same for text that goes in front of what the memo already shows: no
// line break follows it, so its last line joins the memo's first.
QString MemoLeadingText(std::string_view entries);

}  // namespace ovlanta
