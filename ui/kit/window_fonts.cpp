#include "ui/kit/window_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <QStyle>

namespace ovlanta {
namespace {

// Families that look like the classic font, best first. Fontconfig answers
// any family name with some font, so each must be installed under its own
// name; the Liberation fonts come with the program's dependencies.
const QStringList kCandidates{
    QStringLiteral("MS Sans Serif"),
    QStringLiteral("Liberation Sans"),
    QStringLiteral("Arial"),
    QStringLiteral("Nimbus Sans"),
    QStringLiteral("Liberation Sans Narrow"),
    QStringLiteral("Nimbus Sans Narrow"),
};

QFont Candidate(const QString& family, int pointSize) {
    QFont font(family);
    font.setPointSize(pointSize);
    // Whole-pixel advances, as the classic font had: at 11 pixels the
    // Arial-like faces then give "=" 6 pixels instead of 6.4, which is what
    // lets the separator fit.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

bool Installed(const QString& family) {
    for (const QString& known : QFontDatabase::families(QFontDatabase::Cyrillic))
        if (known.compare(family, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QFont ChooseFont() {
    // The memo's text width: its scroll bar and the document's 4-pixel margins off.
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int room = kMemoWidth - scrollBar - 2 * 4;
    for (const QString& family : kCandidates) {
        if (!Installed(family)) continue;
        const QFont font = Candidate(family, 8);
        if (QFontMetrics(font).horizontalAdvance(kSeparatorLine) <= room) return font;
    }
    QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    fallback.setPointSize(8);
    return fallback;
}

}  // namespace

QFont WindowFont(int pointSize) {
    // Chosen once: each look-up runs the families through fontconfig.
    static const QFont chosen = ChooseFont();
    QFont font = chosen;
    font.setPointSize(pointSize);
    return font;
}

QFont LinkFont() {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSize(10);
    font.setItalic(true);
    font.setUnderline(true);
    return font;
}

}  // namespace ovlanta
