#pragma once
// What the UI benchmarks read of their own process: CPU time used and the
// memory figures of /proc/self/status.
#include <time.h>

#include <QByteArray>
#include <QFile>

namespace ovlanta::bench {

inline double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A field of /proc/self/status in MB ("VmRSS:", "VmHWM:"); 0 when unreadable.
inline double StatusMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

}  // namespace ovlanta::bench
