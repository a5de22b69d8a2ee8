#pragma once
// The current reading in a window of its own: resizable, in comfortable type,
// with the same text size keys as the memo, following every draw. It shows
// what the main window's memo shows, each rule between two entries on a line
// of its own, and keeps nothing on disk.
#include <QWidget>

class QPlainTextEdit;

namespace ovlanta {

class TextZoom;

inline constexpr int kReadingWindowPoints = 12;

class ReadingWindow : public QWidget {
    Q_OBJECT

  public:
    explicit ReadingWindow(QWidget* owner);

    QPlainTextEdit* Text() const { return text_; }
    TextZoom* Zoom() const { return zoom_; }

    // The whole reading as the memo shows it, its rules apart.
    void ShowText(const QString& text);
    // Text put in front of the reading, as the memo got it.
    void Prepend(const QString& front);
    void Clear();

  private:
    QPlainTextEdit* text_;
    TextZoom* zoom_;
};

}  // namespace ovlanta
