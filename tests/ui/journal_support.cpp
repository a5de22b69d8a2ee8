/*
 * Provides the helpers that the journal window tests use to drive the program and inspect its
 * results. They point the data folder elsewhere, make a folder unwritable, answer modal dialogs,
 * and read the journal file, PDF text and file bytes directly. The dialog helpers first register
 * an answer with OnNextModal and then trigger the menu item or button that opens the dialog,
 * because the answer runs later from a polling timer once a modal widget is active. LayByHand
 * chains a second OnNextModal when a discard question comes first, and ChooseFile, RunBackup and
 * PrintThroughPreview build on the same mechanism. DataHome and ReadOnlyFolder put back what they
 * change when they are destroyed.
 */
#include "tests/ui/journal_support.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "tests/harness/window_harness.h"
#include "ui/journal/journal_menu.h"

namespace ovlanta::test {

DataHome::DataHome() {
    // Whether the variable was set is recorded apart from its value, so the destructor can tell a
    // variable that was set to an empty value from one that was unset, and restore that exact
    // state.
    had_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    previous_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
}

DataHome::~DataHome() {
    if (had_) {
        qputenv("XDG_DATA_HOME", previous_);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : path_(folder.toLocal8Bit()) {
    // An ordinary user is stopped by the permission bits alone; 0555 keeps reading and listing but
    // drops every write bit.
    if (geteuid() != 0) {
        made_ = ::chmod(path_.constData(), 0555) == 0;
        return;
    }
    // Static, so the process enters its own mount namespace at most once; if that first attempt
    // fails, every later root instance skips mounting and Made() reports false.
    static const bool privateMounts =
        unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // The folder is bind-mounted onto itself and then remounted read-only, because the flags of a
    // bind mount change only through a remount. If the bind succeeds but the remount fails,
    // mounted_ stays true so that Undo still removes the bind.
    mounted_ = privateMounts &&
               mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) == 0;
    made_ = mounted_ && mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                              nullptr) == 0;
}

bool ReadOnlyFolder::Undo() {
    // Nothing was changed, so there is nothing to undo. This also makes a second call, such as the
    // destructor's after an explicit Undo, return true.
    if (!made_ && !mounted_) return true;
    // A lazy unmount detaches the bind even while something in the folder is still open; otherwise
    // the permission bits are reopened to 0755.
    const bool done = mounted_ ? umount2(path_.constData(), MNT_DETACH) == 0
                               : ::chmod(path_.constData(), 0755) == 0;
    made_ = mounted_ = false;
    return done;
}

void OnNextModal(std::function<void(QWidget*)> answer) {
    // Owned by the main window, so a wait whose dialog never came ends with
    // the test's program instead of answering the next test's dialog.
    QObject* owner = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<Tmainw*>(top)) owner = top;
    // The timer polls every 10 ms. The elapsed timer is shared so that every copy of the lambda
    // measures from this call.
    auto* poll = new QTimer(owner);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, since, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        // Until 30000 ms have passed, a tick with no modal widget just waits for the next tick.
        if (!modal && since->elapsed() < 30000) return;
        // The timer is stopped before answer runs, so a modal dialog that answer opens is not
        // answered again by this same wait; a nested OnNextModal must be registered for it.
        poll->stop();
        poll->deleteLater();
        if (!modal) {
            qWarning("no dialog came up within 30 s");
            return;
        }
        answer(modal);
        // A dialog the answer left up (a question the test did not expect)
        // would hang the test: it is named and closed, and the test fails on
        // what it then finds.
        QTimer::singleShot(5000, modal, [modal] {
            QWidget* still = QApplication::activeModalWidget();
            if (still != modal) return;
            qWarning("dialog %s left up: closed", qPrintable(still->objectName()));
            if (auto* dialog = qobject_cast<QDialog*>(still)) dialog->reject();
        });
    });
    poll->start(10);
}

void SaveReading(Tmainw& w, const QString& question, const QString& notes) {
    // The answer is registered before the trigger, since the trigger may not return until the
    // dialog has closed.
    OnNextModal([question, notes](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("question"))->setText(question);
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->setPlainText(notes);
        dialog->findChild<QPushButton*>(QStringLiteral("save"))->click();
    });
    MenuItem(w, "NJournalSave")->trigger();
}

void LayByHand(Tmainw& w, int type, std::initializer_list<int> cards) {
    // The initializer_list is copied because its elements do not outlive this call, while lay runs
    // later from the timer.
    const std::vector<int> order(cards);
    auto lay = [type, order](QWidget* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("spreadType"));
        // findData returns -1 for a type the combo box does not list, and index -1 leaves nothing
        // selected.
        types->setCurrentIndex(types->findData(type));
        for (int card : order)
            dialog->findChild<QToolButton*>(QStringLiteral("Card%1").arg(card))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("record"))->click();
    };
    OnNextModal([lay](QWidget* modal) {
        // Any dialog other than the discard question is taken to be the manual entry dialog
        // itself.
        if (modal->objectName() != QLatin1String("discardReading")) {
            lay(modal);
            return;
        }
        // An unsaved reading on the table: the user lets it go.
        OnNextModal(lay);
        modal->findChild<QPushButton*>(QStringLiteral("yes"))->click();
    });
    MenuItem(w, "NJournalManual")->trigger();
}

JournalMenu* JournalOf(Tmainw& w) {
    return w.findChild<JournalMenu*>();
}

JournalWindow* OpenJournal(Tmainw& w) {
    MenuItem(w, "NJournal")->trigger();
    JournalWindow* window = JournalOf(w)->Window();
    // A null Window() is returned as it is; a window that is not exposed in time also gives null.
    if (window && !QTest::qWaitForWindowExposed(window)) return nullptr;
    return window;
}

QTableView* List(JournalWindow* j) {
    return j->findChild<QTableView*>(QStringLiteral("entries"));
}

QString Cell(JournalWindow* j, int row, int column) {
    // An index outside the model is invalid and gives an empty string.
    return List(j)->model()->index(row, column).data().toString();
}

void Pick(JournalWindow* j, int row) {
    QTableView* list = List(j);
    // The current index is set on column 0 and the whole row is selected, replacing any earlier
    // selection.
    list->selectionModel()->setCurrentIndex(
        list->model()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ChooseFile(JournalWindow* j, const char* button, const QString& path) {
    OnNextModal([path](QWidget* modal) {
        // A modal widget that is not a file dialog is left alone here, and OnNextModal's 5 s check
        // then closes it.
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // The whole path typed into the name field, as a user may: the
            // dialog's folder view fills in the background, and a name alone
            // would be looked for in whatever folder it shows at that moment.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            else
                dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    // button is the object name of the window's push button.
    j->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

void RunBackup(JournalWindow* j, const char* button, const QString& path) {
    ChooseFile(j, button, path);
    // The backup is taken as finished once no child named "backupRun" remains, with a limit of
    // 60000 ms. QVERIFY returns from this helper only, and the calling test continues after it.
    QVERIFY(QTest::qWaitFor(
        [j] { return j->findChild<QObject*>(QStringLiteral("backupRun")) == nullptr; }, 60000));
}

std::vector<journal::Entry> EntriesIn(const QString& path) {
    std::vector<journal::Entry> out;
    // Any failure to open or query the store gives an empty vector. Entries whose Load fails are
    // skipped, so the result can be shorter than the summary list.
    auto store = journal::Store::Open(path.toStdString(), false);
    if (!store) return out;
    auto all = store->Query({});
    if (!all) return out;
    for (const journal::Summary& s : *all)
        if (auto e = store->Load(s.id)) out.push_back(*e);
    return out;
}

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Key_unknown with the character as the event text delivers the text itself, with no key
        // code, one press and release per QChar.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty file both give an empty array.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString PdfText(const QString& path) {
    QProcess p;
    // The "-" argument makes pdftotext write to its standard output. Failing to start, running
    // past 30000 ms, or exiting with a nonzero code all give an empty string.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

void FailureTable(const char* setupColumn, std::initializer_list<FailureRow> rows) {
    // This must run inside a test's _data function. Each row fills the setup column and then
    // "reason", in that order.
    QTest::addColumn<QString>(setupColumn);
    QTest::addColumn<QString>("reason");
    for (const FailureRow& row : rows) QTest::newRow(row.name) << row.setup << row.reason;
}

bool PrintThroughPreview(const QString& pdf, const std::function<void()>& print) {
    bool previewed = false;
    // The answer can set previewed only while print() is still running, with the preview up. A
    // modal widget that is not a print preview is left alone and leaves previewed false.
    OnNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        if (!preview) return;
        previewed = true;
        QPrinter* printer = preview->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // Emitting paintRequested with the printer switched to PDF output makes the program paint
        // its preview pages into pdf; rejecting the dialog then ends print().
        emit preview->paintRequested(printer);
        preview->reject();
    });
    print();
    return previewed;
}

QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);        // big-endian TIFF, its directory at 8
    exif += QByteArray("\0\x01", 2);                    // one field:
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, one SHORT
    // The SHORT value is big-endian, so only the low byte of orientation is written and the value
    // must fit in 0 to 255.
    exif += static_cast<char>(0);
    exif += static_cast<char>(orientation);
    exif += QByteArray(2, '\0');  // the value's padding
    exif += QByteArray(4, '\0');  // no next directory
    QByteArray segment("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker: the Exif block is
    // 6+8+2+8+2+2+4 = 32 bytes, so length is 34, written high byte first.
    const qsizetype length = exif.size() + 2;
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    // Right after the start-of-image marker, where cameras put it.
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

}  // namespace ovlanta::test
