#include "ui/reading/memo_text.h"

namespace ovlanta {

namespace {

// Appends one line, cut into pieces no longer than the limit.
void AppendLine(QString& out, QStringView line) {
    while (line.size() > kMemoParagraphLimit) {
        qsizetype cut = kMemoParagraphLimit;
        const qsizetype space = line.first(kMemoParagraphLimit).lastIndexOf(QLatin1Char(' '));
        if (space > 0) {
            cut = space + 1;
        } else if (line[cut - 1].isHighSurrogate()) {
            --cut;
        }
        out += line.first(cut);
        out += QLatin1Char('\n');
        line = line.sliced(cut);
    }
    out += line;
}

}  // namespace

QString MemoText(const std::string& reading) {
    QString out = MemoLeadingText(reading);
    out += QLatin1Char('\n');
    return out;
}

QString MemoLeadingText(std::string_view entries) {
    const QString text = QString::fromUtf8(entries.data(), static_cast<qsizetype>(entries.size()));
    QString out;
    out.reserve(text.size() + text.size() / kMemoParagraphLimit + 2);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
        if (end < 0) break;
        AppendLine(out, QStringView(text).sliced(start, end - start));
        out += QLatin1Char('\n');
        start = end + 2;
    }
    AppendLine(out, QStringView(text).sliced(start));
    return out;
}

}  // namespace ovlanta
