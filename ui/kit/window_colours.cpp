/*
 * Sets the program's palettes: the application palette's selection colours, and per-widget
 * palettes that start from the widget's current palette and change only the roles named.
 */
#include "ui/kit/window_colours.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace ovlanta {

void ApplyProgramColours() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Highlight, kHotTrackColour);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);
}

void ApplyWindowColours(QWidget* window) {
    QPalette palette = window->palette();
    // The button-text colour comes from the window's own palette, so window text follows it.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
    window->setPalette(palette);
}

void ApplyMemoColours(QWidget* memo) {
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, kHotTrackColour);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::HighlightedText, kHotTrackColour);
    memo->setPalette(palette);
}

}  // namespace ovlanta
