#pragma once
// Which files of a folder were opened, and how often, while a watch lives
// (Linux inotify): tells a file read once from one read again.
#include <QString>
#include <QStringList>

namespace ovlanta::test {

class OpenWatch {
  public:
    explicit OpenWatch(const QString& dir);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Every open since the watch began, by file name, once per open.
    QStringList Opened();
    // The opens since the last call to Take (or the watch's start).
    QStringList Take();

  private:
    int fd_;
    QStringList opened_;
    qsizetype taken_ = 0;
};

}  // namespace ovlanta::test
