/*
 * Watches one folder for opens through a nonblocking inotify descriptor. Opened drains pending
 * events into opened_, which only grows, and Take hands out just the names added since its
 * previous call by remembering how many it returned.
 */
#include "tests/harness/open_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QtGlobal>

namespace ovlanta::test {

OpenWatch::OpenWatch(const QString& dir) : fd_(::inotify_init1(IN_NONBLOCK)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, QFile::encodeName(dir).constData(), IN_OPEN) < 0)
        qFatal("inotify on %s", qPrintable(dir));
}

OpenWatch::~OpenWatch() {
    ::close(fd_);
}

QStringList OpenWatch::Opened() {
    alignas(inotify_event) char buffer[8192];
    ssize_t n = 0;
    // The descriptor is nonblocking, so read stops returning events once none are pending instead
    // of waiting.
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len > 0) opened_ << QFile::decodeName(event->name);
            // Each event is a fixed header followed by len bytes of name, so the next one starts
            // after both.
            p += sizeof(inotify_event) + event->len;
        }
    }
    return opened_;
}

QStringList OpenWatch::Take() {
    const QStringList all = Opened();
    const QStringList recent = all.mid(taken_);
    taken_ = all.size();
    return recent;
}

}  // namespace ovlanta::test
