/*
 * Runs one viewer process per document, keyed by the document's canonical path, and keeps each in
 * viewers_ with its QProcess, its watchdog timer and its owner. Show either starts a viewer or
 * sends the running one "raise". Start sets the child's limits between fork and exec, and routes
 * the process's output, exit and start failure to ReadAnswers, Finished and Report. The watchdog
 * pings through Check, and ReadAnswers clears the ping when "pong" comes back. A failed start, an
 * exit or the owner's destruction ends in Forget, which drops the entry, and EndAll closes
 * whatever is left.
 */
#include "ui/help/help_processes.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <utility>

#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/window_place.h"

#ifndef OVLANTA_INSTALL_BINDIR
#define OVLANTA_INSTALL_BINDIR "/usr/bin"
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces sanitizers with these macros and Clang through __has_feature; either way RLIMIT_AS
// is left unset in the child below.
#define OVLANTA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OVLANTA_SANITIZED 1
#endif
#endif

namespace ovlanta {
namespace {

const QString kViewerName = QStringLiteral("ovlanta-help");

// Resolving symlinks and ".." lets two spellings of one file share a viewer. A file that does not
// exist has no canonical path, and then its absolute path is the key.
QString Key(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void Limit(int resource, rlim_t value) {
    // Soft and hard limit are set to the same value, so the viewer cannot raise its soft limit
    // again later.
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

}  // namespace

QString HelpViewerProgram() {
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + kViewerName;
    // A viewer next to the running binary wins, as in a build tree; otherwise the one in the
    // install's bindir is used.
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStringLiteral(OVLANTA_INSTALL_BINDIR "/") + kViewerName;
}

QStringList HelpViewerArguments(const QString& path, const QWidget* owner) {
    QStringList arguments{QStringLiteral("--control")};
    // The placement is taken from the owner's top-level window, not from the owner widget itself.
    if (owner) arguments << QStringLiteral("--over") << PlaceArgument(PlaceOf(*owner->window()));
    return arguments << path;
}

HelpProcesses::HelpProcesses(QString program, DesktopServices& desktop, HelpViewerLimits limits)
    : program_(std::move(program)), desktop_(desktop), limits_(limits) {}

HelpProcesses::~HelpProcesses() {
    EndAll();
}

void HelpProcesses::Show(const QString& path, QWidget* owner) {
    const QString key = Key(path);
    const auto found = viewers_.find(key);
    if (found == viewers_.end()) {
        Start(key, owner);
        return;
    }
    // Only the first owner stays recorded; a later Show from another owner just raises the viewer
    // that is already running.
    found->second.process->write("raise\n");
}

void HelpProcesses::Start(const QString& path, QWidget* owner) {
    auto* process = new QProcess(this);
    Viewer& viewer = viewers_[path];
    viewer.process = process;
    viewer.owner = owner;
    process->setProgram(program_);
    process->setArguments(HelpViewerArguments(path, owner));
    // The viewer's own warnings still reach the program's terminal.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    // The pid is read in the parent before fork, so the child has something to compare its parent
    // against.
    const pid_t parent = getpid();
    const HelpViewerLimits limits = limits_;
    process->setChildProcessModifier([parent, limits] {
        // Only async-signal-safe calls: this runs between fork and exec.
        // Ends with the program, also when the program is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the program died before prctl ran, the death signal would never come. The child's
        // parent is then no longer this pid, so it quits before exec.
        if (getppid() != parent) _exit(127);
#ifndef OVLANTA_SANITIZED
        Limit(RLIMIT_AS, limits.addressSpace);
#endif
        Limit(RLIMIT_CPU, limits.cpuSeconds);
        // A hostile file that crashes the viewer leaves no core behind.
        Limit(RLIMIT_CORE, 0);
    });

    connect(process, &QProcess::readyReadStandardOutput, this, [this, path] { ReadAnswers(path); });
    connect(process, &QProcess::finished, this,
            [this, path](int code, QProcess::ExitStatus status) {
                Finished(path, code, status == QProcess::CrashExit);
            });
    connect(process, &QProcess::errorOccurred, this, [this, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        Report(path, QStringLiteral("программа просмотра «%1» не запустилась")
                         .arg(QDir::toNativeSeparators(program_)));
        // A process that never ran gives no finished signal, so its entry is dropped here.
        Forget(path);
    });
    if (owner)
        connect(owner, &QObject::destroyed, this, [this, path] {
            const auto found = viewers_.find(path);
            if (found == viewers_.end()) return;
            // Disconnecting first keeps the finished signal of this kill from reaching Finished
            // and raising a message about an end this code chose.
            found->second.process->disconnect(this);
            found->second.process->closeWriteChannel();
            found->second.process->kill();
            found->second.process->waitForFinished(1000);
            Forget(path);
        });

    auto* watchdog = new QTimer(this);
    viewer.watchdog = watchdog;
    watchdog->setInterval(limits_.pingEvery);
    connect(watchdog, &QTimer::timeout, this, [this, path] { Check(path); });
    // A viewer that cannot start is forgotten before start() returns.
    watchdog->start();
    // Unbuffered, so "ping" and "raise" leave at once instead of waiting in a write buffer.
    process->start(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void HelpProcesses::ReadAnswers(const QString& path) {
    const auto found = viewers_.find(path);
    if (found == viewers_.end()) return;
    Viewer& viewer = found->second;
    // Only whole lines are read, and a partial line waits in QProcess's buffer for its newline.
    // Lines other than "pong" and "shown" are ignored.
    while (viewer.process->canReadLine()) {
        const QByteArray line = viewer.process->readLine().trimmed();
        if (line == "pong") viewer.awaiting = false;
        if (line == "shown") emit viewerShown(path);
    }
}

void HelpProcesses::Check(const QString& path) {
    const auto found = viewers_.find(path);
    if (found == viewers_.end()) return;
    Viewer& viewer = found->second;
    if (viewer.process->state() != QProcess::Running) return;
    const auto now = std::chrono::steady_clock::now();
    if (!viewer.awaiting) {
        viewer.awaiting = true;
        viewer.asked = now;
        viewer.process->write("ping\n");
        return;
    }
    // With the defaults, a ping goes out at time t and the timer ticks every 2 s. The tick at t+10
    // s finds no time left and kills the viewer. A pong at any earlier tick clears awaiting, and
    // the next tick sends a fresh ping.
    if (now - viewer.asked < limits_.answerWithin) return;
    // Frozen: it no longer reads what it is sent, so only SIGKILL ends it.
    viewer.stopped = true;
    // The timer is stopped before the kill, so no further ping goes to a dying process.
    viewer.watchdog->stop();
    viewer.process->kill();
}

void HelpProcesses::Finished(const QString& path, int code, bool crashed) {
    const auto found = viewers_.find(path);
    if (found == viewers_.end()) return;
    const bool stopped = found->second.stopped;
    // stopped is checked before crashed because the watchdog's SIGKILL also ends as a crash. Exit
    // code 0 and kHelpViewerCannotRead pass without any message.
    if (stopped)
        Report(path, QStringLiteral("программа просмотра перестала отвечать и была остановлена"));
    else if (crashed)
        Report(path, QStringLiteral("программа просмотра завершилась аварийно"));
    else if (code != 0 && code != kHelpViewerCannotRead)
        Report(path, QStringLiteral("программа просмотра завершилась с кодом %1").arg(code));
    // Report runs before Forget because it needs the entry to find the owner.
    Forget(path);
}

void HelpProcesses::Report(const QString& path, const QString& reason) {
    const auto found = viewers_.find(path);
    MessageBoxRequest request;
    request.title = kAppTitle;
    request.text = QStringLiteral("Справку «%1» показать не удалось: %2.")
                       .arg(QDir::toNativeSeparators(path), reason);
    request.icon = QMessageBox::Warning;
    // The QPointer is null once the owner is destroyed, and then the message has no parent.
    request.parent = found == viewers_.end() ? nullptr : found->second.owner.data();
    // Not modal: the reading window goes on as if nothing happened.
    request.modal = false;
    request.objectName = QStringLiteral("HelpViewerFailure");
    desktop_.ShowMessage(request);
}

void HelpProcesses::Forget(const QString& path) {
    const auto found = viewers_.find(path);
    if (found == viewers_.end()) return;
    found->second.process->disconnect(this);
    // deleteLater rather than delete, because Forget is called from inside the process's own
    // signal handlers.
    found->second.process->deleteLater();
    found->second.watchdog->deleteLater();
    viewers_.erase(found);
}

void HelpProcesses::EndAll() {
    // Asked to close first (end of input), killed when that does not do.
    for (auto& [path, viewer] : viewers_) {
        viewer.process->disconnect(this);
        viewer.process->closeWriteChannel();
    }
    // This is a second pass, so every viewer has had its end of input before the first wait, and
    // their shutdowns overlap.
    for (auto& [path, viewer] : viewers_) {
        if (!viewer.process->waitForFinished(500)) {
            viewer.process->kill();
            viewer.process->waitForFinished(1000);
        }
        // Deleted at once, because this also runs from the destructor, when no event loop may
        // follow to carry out deleteLater.
        delete viewer.process;
        delete viewer.watchdog;
    }
    viewers_.clear();
}

}  // namespace ovlanta
