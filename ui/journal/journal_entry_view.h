#pragma once
// One journal entry opened: its cards on a small table, the question and the
// notes (edited in place and kept without a save step), and the reading in a
// view whose size Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel change. Each edit is
// written at the revision the view shows; when another window wrote first,
// the view shows the newer text and hands what was typed to the clipboard.
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>

#include "journal/journal.h"
#include "ui/journal/practice_fields.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ovlanta {

class PhotoStrip;

class JournalEntryView : public QWidget {
    Q_OBJECT

  public:
    // write keeps the field of edited, made from the given revision, and
    // returns the new one; a failure other than Fault::Stale has been
    // reported by it.
    using Writer = std::function<journal::Result<std::int64_t>(
        std::int64_t revision, EntryField field, const journal::Entry& edited)>;
    // load reads an entry as the journal holds it now.
    using Loader = std::function<std::optional<journal::Entry>(std::int64_t id)>;
    JournalEntryView(Writer write, Loader load, QWidget* parent);

    void Show(std::optional<journal::Entry> entry);
    const std::optional<journal::Entry>& Entry() const { return entry_; }
    // Writes an edit still waiting for its pause.
    void Flush();
    // The journal changed: shows the entry's newer text, if any, and its
    // photos as they now are.
    void Reload();
    // Nothing typed here waits to be written.
    bool Unsaved() const { return !dirty_.empty(); }
    // Names and tags used before, offered as they are typed.
    void SetSuggestions(const QStringList& querents, const QStringList& tags);
    void SetWritable(bool writable);
    void Zoom(int steps);  // 0 back to the normal size
    // The entry's photos, under its cards.
    PhotoStrip* Photos() const { return photos_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // A field was written: the entry as the journal now holds it.
    void EntryKept(const journal::Entry& entry);

  private:
    // Another window wrote first: shows its text, keeps what was typed.
    void Conflict();
    void Fill();
    void Edited(EntryField field);

    Writer write_;
    Loader load_;
    QLabel* conflict_ = nullptr;
    std::optional<journal::Entry> entry_;
    QLabel* caption_ = nullptr;
    QLabel* table_ = nullptr;
    PhotoStrip* photos_ = nullptr;
    QLineEdit* question_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPlainTextEdit* reading_ = nullptr;
    PracticeFields* practice_ = nullptr;
    QTimer pause_;
    std::set<EntryField> dirty_;
    bool writable_ = true;
    int basePointSize_ = 10;
};

}  // namespace ovlanta
