#pragma once
// The program's own help viewer runs as a program of its own (ovlanta-help),
// one process per document, so that whatever a help file does to it (crash,
// freeze, flood memory) the reading window goes on and keeps its reading.
// The viewer gets limits on memory and CPU time set before it starts, dies
// with the program, and is stopped when it no longer answers.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <map>

class QProcess;
class QTimer;
class QWidget;

namespace ovlanta {

class DesktopServices;

// What the viewer may use. Its address space stays under addressSpace:
// Qt, its plugins and fonts map about 450 MB before the first page, of which
// 40 MB are resident; the rest is room for pages and pictures (not set in
// sanitizer builds, whose shadow memory needs terabytes). Its
// CPU time over the whole run under cpuSeconds, which is hours of reading
// but ends a page that never stops computing. Each pingEvery the viewer is
// asked whether it still answers; one that stays silent answerWithin is
// ended, as its window is frozen.
struct HelpViewerLimits {
    std::uint64_t addressSpace = std::uint64_t{1} << 30;
    unsigned cpuSeconds = 600;
    std::chrono::milliseconds pingEvery{2000};
    std::chrono::milliseconds answerWithin{10000};
};

// The viewer's exit code for a file it cannot read as a help document: like
// a missing one, that is no error worth a message.
inline constexpr int kHelpViewerCannotRead = 2;

// The viewer program: beside the program's own binary, else where the
// install puts it.
QString HelpViewerProgram();

// What the viewer of the document at path is started with: it takes the
// program's messages, and opens over owner's window, on its screen.
QStringList HelpViewerArguments(const QString& path, const QWidget* owner);

class HelpProcesses : public QObject {
    Q_OBJECT

  public:
    // Messages go through desktop, which must outlive this.
    HelpProcesses(QString program, DesktopServices& desktop, HelpViewerLimits limits = {});
    ~HelpProcesses() override;

    // Starts the viewer on the document at path (absolute), or raises the one
    // already showing it. Messages about it go over owner; its viewers end
    // when owner is destroyed.
    void Show(const QString& path, QWidget* owner);

    // Ends every viewer and waits for them.
    void EndAll();

  signals:
    // The viewer's window for path is on the screen.
    void viewerShown(const QString& path);

  private:
    struct Viewer {
        QProcess* process = nullptr;
        QTimer* watchdog = nullptr;
        QPointer<QWidget> owner;
        std::chrono::steady_clock::time_point asked{};
        bool awaiting = false;  // a ping is out without its answer
        bool stopped = false;   // ended by the watchdog
    };

    void Start(const QString& path, QWidget* owner);
    void ReadAnswers(const QString& path);
    void Check(const QString& path);
    void Finished(const QString& path, int code, bool crashed);
    void Report(const QString& path, const QString& reason);
    void Forget(const QString& path);

    QString program_;
    DesktopServices& desktop_;
    HelpViewerLimits limits_;
    std::map<QString, Viewer> viewers_;  // by canonical document path
};

}  // namespace ovlanta
