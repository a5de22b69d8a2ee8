#pragma once
// One journal entry opened: its cards on a small table, the question and the
// notes (edited in place and kept without a save step), and the reading in a
// view whose size Ctrl+plus, Ctrl+minus and Ctrl+0 change.
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "journal/journal.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ovlanta {

class JournalEntryView : public QWidget {
    Q_OBJECT

  public:
    // write keeps an edit; it returns false after reporting a failure.
    using Writer = std::function<bool(std::int64_t id, bool notes, const std::string& text)>;
    JournalEntryView(Writer write, QWidget* parent);

    void Show(std::optional<journal::Entry> entry);
    const std::optional<journal::Entry>& Entry() const { return entry_; }
    // Writes an edit still waiting for its pause.
    void Flush();
    void Zoom(int steps);  // 0 back to the normal size

  signals:
    void QuestionKept(std::int64_t id, const std::string& question);

  private:
    Writer write_;
    std::optional<journal::Entry> entry_;
    QLabel* caption_ = nullptr;
    QLabel* table_ = nullptr;
    QLineEdit* question_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPlainTextEdit* reading_ = nullptr;
    QTimer pause_;
    bool questionDirty_ = false;
    bool notesDirty_ = false;
    int zoom_ = 0;
    int basePointSize_ = 10;
};

}  // namespace ovlanta
