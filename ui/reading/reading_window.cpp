/*
 * Shows the reading in a window of its own, a read-only plain-text view that is either filled
 * whole or grown at the top. ShowText replaces everything, while Prepend adds only a new front and
 * leaves the rest as shown. Both put each rule apart with SeparatorsApart, then fit the rules with
 * FitSeparators, and end with the cursor at the start.
 */
#include "ui/reading/reading_window.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/kit/app_identity.h"
#include "ui/kit/text_zoom.h"
#include "ui/kit/window_fonts.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"
#include "ui/reading/reading_render.h"

namespace ovlanta {

ReadingWindow::ReadingWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("ReadingWindow"));
    setWindowTitle(QStringLiteral("Толкование"));
    setWindowIcon(ProgramIcon());
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("ReadingText"));
    text_->setReadOnly(true);
    text_->setUndoRedoEnabled(false);
    text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text_->setTabChangesFocus(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setFont(WindowFont(kReadingWindowPoints));
    text_->setAccessibleName(QStringLiteral("Толкование"));
    text_->setAccessibleDescription(
        QStringLiteral("Текст толкования расклада, новая карта сверху"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    // The zoom keeps a pointer to the text view, so it is made after the view.
    zoom_ = new TextZoom(text_, this);
    new WindowKeys(this, OnEscape::Close);
    // About 70 characters a line and a whole long entry in view.
    resize(640, 600);
    KeepWindowPlace(this, QStringLiteral("reading"));
}

void ReadingWindow::ShowText(const QString& text) {
    text_->setPlainText(SeparatorsApart(text));
    FitSeparators(text_);
    // The newest entry is at the top, so the view opens there.
    text_->moveCursor(QTextCursor::Start);
}

void ReadingWindow::Prepend(const QString& front) {
    // The front's last line joins the first shown; the rule it may end in
    // gets a line of its own, and only the front goes in.
    const QString first = text_->document()->firstBlock().text();
    // The front is joined to the current first line before separating, so a rule split across the
    // two is seen whole; for front "A\n" and first "B", joined is "A\nB".
    const QString joined = SeparatorsApart(front + first);
    QTextCursor top(text_->document());
    top.beginEditBlock();
    // Chopping the first line's length drops the copy of the line already shown: "A\nB" becomes
    // "A\n", and only that goes in above.
    top.insertText(joined.chopped(first.size()));
    FitSeparators(text_);
    top.endEditBlock();
    text_->moveCursor(QTextCursor::Start);
    // The insertion may leave the scroll away from the top, where the new entry now is.
    text_->verticalScrollBar()->setValue(0);
}

void ReadingWindow::Clear() {
    text_->clear();
}

}  // namespace ovlanta
