#pragma once
// The photos of the entry on view, as a row of small pictures under its
// cards, with «Добавить фото…» and «Удалить фото». A click or Enter on one
// shows it large. A file is read, checked and written to the journal on a
// thread of its own with a connection of its own, so a large or slow file
// never holds the window; a progress dialog with «Отмена» shows when it
// takes a while.
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "journal/journal.h"

class QLabel;
class QListWidget;
class QProgressDialog;
class QPushButton;
class QThread;

namespace ovlanta {

class DesktopServices;

class PhotoStrip : public QWidget {
    Q_OBJECT

  public:
    explicit PhotoStrip(QWidget* parent);
    ~PhotoStrip() override;

    // Where the journal is: the window's store (null while there is none)
    // and the desktop that shows what goes wrong.
    void Attach(std::function<journal::Store*()> store, DesktopServices* desktop);
    // Shows the photos of that entry (0: none); the one shown already is
    // left as it is.
    void Show(std::int64_t entryId);
    // Reads the photos of the entry shown again, for a change to the journal
    // that came another way than this strip; the small pictures are made
    // again only when the photos are not those shown.
    void Refresh();
    void SetWritable(bool writable);
    // Adds the file as the entry's next photo, off the window's thread; what
    // «Добавить фото…» does once a file is chosen. Finished() follows.
    void AddFile(const QString& path);
    // Shows the photo at that row large, in a window of its own.
    void OpenPhoto(int row);
    int Count() const;
    bool Busy() const { return adding_ != nullptr; }

  signals:
    // An addition ended, added or not.
    void Finished();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Reload();
    void Fill(std::vector<journal::Photo> photos);
    void AskFile();
    void RemoveCurrent();
    void Refuse(const QString& text);
    void UpdateButtons();

    std::function<journal::Store*()> store_;
    DesktopServices* desktop_ = nullptr;
    std::int64_t entryId_ = 0;
    std::vector<journal::Photo> photos_;
    bool writable_ = true;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* status_ = nullptr;
    QThread* adding_ = nullptr;
    QPointer<QProgressDialog> progress_;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace ovlanta
