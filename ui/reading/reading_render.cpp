/*
 * Turns a reading's UTF-8 text into the lines and entries every view shows. The text is split only
 * at CR LF, and each line goes through AppendLine, which cuts anything over kMemoParagraphLimit
 * into pieces. ReadingSections then groups those lines into entries, starting a new one at each
 * line that begins with kSeparatorLine. GuardedText and SeparatorsApart apply the same line
 * handling to text whose lines are separated by LF.
 */
#include "ui/reading/reading_render.h"

#include "ui/kit/window_fonts.h"

namespace ovlanta {
namespace {

// Appends one line, cut into pieces no longer than the limit.
void AppendLine(QStringList& out, QStringView line) {
    // Example: a 2500-character line with no space gives pieces of 1024, 1024 and 452. With a
    // space at index 900, the first piece is 901 characters and keeps the space at its end.
    while (line.size() > kMemoParagraphLimit) {
        qsizetype cut = kMemoParagraphLimit;
        const qsizetype space = line.first(kMemoParagraphLimit).lastIndexOf(QLatin1Char(' '));
        if (space > 0) {
            cut = space + 1;
        } else if (line[cut - 1].isHighSurrogate()) {
            // Backing off by one keeps a high surrogate with its low half, so that piece is 1023
            // characters and the pair starts the next piece.
            --cut;
        }
        out << line.first(cut).toString();
        line = line.sliced(cut);
    }
    out << line.toString();
}

// The length of the rule line starts with, 0 when it starts with none.
qsizetype SeparatorAt(QStringView line) {
    return line.startsWith(kSeparatorLine) ? kSeparatorLine.size() : 0;
}

}  // namespace

QStringList ReadingLines(std::string_view reading) {
    const QString text = QString::fromUtf8(reading.data(), static_cast<qsizetype>(reading.size()));
    QStringList out;
    qsizetype start = 0;
    while (true) {
        // Only CR LF ends a line; a lone LF or CR stays inside the line and is cut with it.
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
        if (end < 0) break;
        AppendLine(out, QStringView(text).sliced(start, end - start));
        start = end + 2;
    }
    // The text after the last CR LF is always appended, so empty input gives one empty line and a
    // trailing CR LF gives an empty last line.
    AppendLine(out, QStringView(text).sliced(start));
    return out;
}

QString GuardedText(const QString& text) {
    QStringList out;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) AppendLine(out, line);
    return out.join(QLatin1Char('\n'));
}

QString SeparatorsApart(const QString& text) {
    QStringList out;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const qsizetype rule = SeparatorAt(line);
        if (rule > 0 && line.size() > rule) {
            out << line.first(rule).toString() << line.sliced(rule).toString();
        } else {
            out << line.toString();
        }
    }
    return out.join(QLatin1Char('\n'));
}

std::vector<ReadingSection> ReadingSections(std::string_view reading) {
    std::vector<ReadingSection> sections;
    // An empty reading has no entries; otherwise the first entry exists before any rule is seen.
    if (reading.empty()) return sections;
    sections.emplace_back();
    bool titled = false;
    for (QString line : ReadingLines(reading)) {
        // The rule is stripped, and whatever follows it on that line, even nothing, becomes the
        // new entry's title.
        if (const qsizetype rule = SeparatorAt(line); rule > 0) {
            line.remove(0, rule);
            sections.emplace_back();
            titled = false;
        }
        if (!titled) {
            sections.back().title = line;
            titled = true;
        } else {
            sections.back().lines << line;
        }
    }
    // The empty line an entry ends with before the rule.
    for (ReadingSection& s : sections)
        while (!s.lines.isEmpty() && s.lines.constLast().trimmed().isEmpty()) s.lines.removeLast();
    return sections;
}

}  // namespace ovlanta
