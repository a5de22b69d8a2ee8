/*
 * Joins a reading's lines with line breaks; the whole-memo form adds one trailing break.
 */
#include "ui/reading/memo_text.h"

namespace ovlanta {

QString MemoText(const std::string& reading) {
    QString out = MemoLeadingText(reading);
    out += QLatin1Char('\n');
    return out;
}

QString MemoLeadingText(std::string_view entries) {
    return ReadingLines(entries).join(QLatin1Char('\n'));
}

}  // namespace ovlanta
