#pragma once
// Pieces the journal's window tests share: a data folder of their own, the
// dialogs answered as a user would, and the journal file read directly.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"
#include "ui/main/Main.h"

class QTableView;
class QWidget;

namespace ovlanta::test {

// Points XDG_DATA_HOME at a fresh temporary folder until destroyed.
class DataHome {
  public:
    DataHome();
    ~DataHome();
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;
    QString Path() const { return dir_.path(); }
    QString JournalFile() const { return dir_.path() + QStringLiteral("/ovlanta/journal.sqlite"); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool had_ = false;
};

// Runs answer on the next modal dialog once it is up (the caller then
// triggers what opens it). Fails the test through the flag when none came.
void OnNextModal(std::function<void(QWidget*)> answer);

// «Сохранить в дневник…» with the question and notes typed in, saved.
void SaveReading(Tmainw& w, const QString& question, const QString& notes = {});
// «Записать свой расклад…»: the type and the faces clicked in order (an
// unsaved reading on the table let go with «Да»).
void LayByHand(Tmainw& w, int type, std::initializer_list<int> cards);

// The journal start-up gave the main window.
JournalMenu* JournalOf(Tmainw& w);
// «Дневник…» triggered; the journal window once it shows, or null.
JournalWindow* OpenJournal(Tmainw& w);
QTableView* List(JournalWindow* j);
QString Cell(JournalWindow* j, int row, int column);
// Selects that row alone, as a click on it does.
void Pick(JournalWindow* j, int row);
// Clicks a button of the journal window that asks for a file, and picks path.
void ChooseFile(JournalWindow* j, const char* button, const QString& path);

// A folder nothing can be written into. Root writes through permission bits,
// so for root it is a read-only bind mount of the folder onto itself, in a
// mount namespace of this process (a test that dies leaves no mount behind).
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder() { Undo(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Made() const { return made_; }
    // Writable again.
    bool Undo();

  private:
    QByteArray path_;
    bool mounted_ = false;
    bool made_ = false;
};

// ChooseFile on «Резервная копия…» or «Восстановить…», then waits until the
// backup, which runs off the window's thread, has finished and said so.
void RunBackup(JournalWindow* j, const char* button, const QString& path);

// Every entry of the journal at path, newest first (empty when none opens).
std::vector<journal::Entry> EntriesIn(const QString& path);

// A data table of failures: each row's name, what the test sets up (in the
// column setupColumn) and a part of the reason its report must give ("reason").
struct FailureRow {
    const char* name;
    QString setup;
    QString reason;
};
void FailureTable(const char* setupColumn, std::initializer_list<FailureRow> rows);

// Runs print, which must bring up the print preview; prints what the preview
// shows into the PDF file pdf and closes it. False when no preview came.
bool PrintThroughPreview(const QString& pdf, const std::function<void()>& print);

// Types text into a widget as key presses, Cyrillic included.
void Type(QWidget* widget, const QString& text);

QByteArray ReadBytes(const QString& path);
// A JPEG file as a phone writes it: the picture as the sensor saw it, with
// an Exif segment saying how to turn it upright (1 upright, 3 half a turn,
// 6 a quarter turn clockwise, 8 anticlockwise).
QByteArray WithOrientation(const QByteArray& jpeg, int orientation);
// The text pdftotext finds in a PDF file.
QString PdfText(const QString& path);

}  // namespace ovlanta::test
