#include "ui/window_fonts.h"

#include <QFontDatabase>

namespace ovlanta {

QFont WindowFont(int pointSize) {
    const QString classic = QStringLiteral("MS Sans Serif");
    // Asked once: each answer runs the family through fontconfig's substitution rules.
    static const bool hasClassic = QFontDatabase::hasFamily(classic);
    QFont font =
        hasClassic ? QFont(classic) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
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
