#pragma once
// The reading as every view of it shows it: the memo, the reading window,
// paper and the exported files all take their lines and sections from here.
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace ovlanta {

// Lines longer than this are shown as several paragraphs: the text layout
// takes time that grows with the square of a paragraph's length, so a text
// file with a line of megabytes would otherwise freeze the window.
inline constexpr qsizetype kMemoParagraphLimit = 1024;

// The reading's lines (CR LF between them), a line over kMemoParagraphLimit
// cut after the last space before the limit, or at the limit when it has
// none (never between the halves of a surrogate pair).
QStringList ReadingLines(std::string_view reading);

// Text typed by the user (the question, the notes), LF between its lines,
// with its long lines cut as ReadingLines cuts them.
QString GuardedText(const QString& text);

// text (line breaks between its lines) with every rule between two entries
// on a line of its own: the engine glues the next entry's title to it.
QString SeparatorsApart(const QString& text);

// One entry of the reading: its title and the lines under it.
struct ReadingSection {
    QString title;
    QStringList lines;
};

// The entries, newest first. The rule between two entries is left out: the
// engine glues the next title to it, which on a wide page reads as one word.
std::vector<ReadingSection> ReadingSections(std::string_view reading);

}  // namespace ovlanta
