// The journal's items in the menu «Расклад» on the real window: where they
// are, when they are greyed, a spread laid by hand, printing and export.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// Drives the main window's «Расклад» menu through its journal items, checking their order, labels
// and shortcuts, when each is enabled, hand-laid spreads, printing and export. Each test works on
// a fresh data folder and on the window that `program_->W()` returns. `program_->Start()`/`Stop()`
// draw one card, and `LayByHand` records a chosen spread. A modal is answered by a handler that
// `OnNextModal` queues, so the handler must be queued before the item that opens the modal is
// triggered. Message boxes the program showed are then read back through `program_->TakeBoxes()`.
QString Memo(Tmainw& w) {
    return w.findChild<QPlainTextEdit*>("MText")->toPlainText();
}

// Builds the string from pointer and length rather than relying on a terminator, so the card name
// need not be null-terminated.
QString Name(int card) {
    const auto n = CardName(card);
    return QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size()));
}

// Expected memo block for one card: a heading, the card's number in the spread glued to its first
// text line, then its second line, each ended by CRLF. The 5 passed to `TextLine1` and `TextLine2`
// matches the 5 the tests pass to `LayByHand`.
std::string Entry5(int number, int card) {
    return "Расклад на ситуацию\r\n" + std::to_string(number) + "." + TextLine1(card, 5) + "\r\n" +
           TextLine2(card, 5) + "\r\n";
}

}  // namespace

class JournalMenuTest : public ProgramTest {
    Q_OBJECT

  public:
    // A fresh data folder means no journal file exists at start, which `itemsGreyWhenSenseless`
    // relies on.
    JournalMenuTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void itemsSitBetweenShowDeckAndExit();
    void itemsGreyWhenSenseless();
    void handLaidSpreadReadsLikeADrawnOne();
    void handLaidFullSpreadSaysWhatComesNext();
    void recordingOverAnUnsavedReadingAsksFirst_data();
    void recordingOverAnUnsavedReadingAsksFirst();
    void printGoesToPaperAsText();
    void printCarriesTheSavedQuestionAndNotes();
    void exportEachFormatReadsBack_data();
    void exportEachFormatReadsBack();
    void exportFailureNamesFileAndReason_data();
    void exportFailureNamesFileAndReason();

  private:
    // Exports the current reading to path through the real file dialog.
    void ExportTo(const QString& path);
};

// Queues the file dialog handler before triggering the export, because the modal dialog blocks
// inside `trigger()` and a handler queued afterwards would never run. The handler also checks that
// the modal is the export dialog and not some other box.
void JournalMenuTest::ExportTo(const QString& path) {
    OnNextModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("exportDialog"));
        dialog->selectFile(path);
        // `accept` is invoked by name so the dialog runs its own accept path, with the usual
        // checks on the chosen file.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    MenuItem(program_->W(), "NJournalExport")->trigger();
}

// Reads the second menu (index 1) as text, with separators shown as "—" and accelerator ampersands
// stripped, and compares it whole so that any item moved, added or dropped fails the test.
void JournalMenuTest::itemsSitBetweenShowDeckAndExit() {
    Tmainw& w = program_->W();
    QStringList texts;
    for (QAction* a : w.MenuOf[1]->actions())
        texts << (a->isSeparator() ? QStringLiteral("—") : a->text().remove(QLatin1Char('&')));
    QCOMPARE(texts, (QStringList{"Заново", "Посмотреть колоду", "—", "Сохранить в дневник…",
                                 "Дневник…", "Записать свой расклад…", "Печать…", "Экспорт…", "—",
                                 "Толкование в окне…", "Выход", "Карта дня"}));
    // The older items keep their object names, so code that looks them up by name still finds
    // them.
    QCOMPARE(MenuItem(w, "N2")->text().remove(QLatin1Char('&')), QStringLiteral("Заново"));
    QCOMPARE(MenuItem(w, "N16")->text().remove(QLatin1Char('&')),
             QStringLiteral("Посмотреть колоду"));
    QCOMPARE(MenuItem(w, "N3")->text().remove(QLatin1Char('&')), QStringLiteral("Выход"));
    QCOMPARE(MenuItem(w, "NJournalSave")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(MenuItem(w, "NJournal")->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
    QCOMPARE(MenuItem(w, "NJournalPrint")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    // The window keeps its size with the items in.
    QCOMPARE(w.Client->size(), QSize(Tmainw::kClientWidth, Tmainw::kClientHeight));
}

// Walks the enabled state of the five journal items through idle, drawing, stopped and reset. An
// empty table can only open the journal or record a spread by hand. While a card is being drawn
// every item is greyed, and so is «Посмотреть колоду» (N16). Once a card lies, all five are
// enabled.
void JournalMenuTest::itemsGreyWhenSenseless() {
    Tmainw& w = program_->W();
    auto enabled = [&w] {
        QList<bool> on;
        for (const char* name :
             {"NJournalSave", "NJournal", "NJournalManual", "NJournalPrint", "NJournalExport"})
            on << MenuItem(w, name)->isEnabled();
        return on;
    };
    QCOMPARE(enabled(), (QList<bool>{false, true, true, false, false}));
    program_->Start();
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false}));
    QVERIFY(!MenuItem(w, "N16")->isEnabled());
    program_->Stop();
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true, true}));
    program_->Reset();
    QCOMPARE(enabled(), (QList<bool>{false, true, true, false, false}));
    // A greyed item's shortcut does nothing: no dialog, no file.
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!QFile::exists(home_->JournalFile()));
}

void JournalMenuTest::handLaidSpreadReadsLikeADrawnOne() {
    Tmainw& w = program_->W();
    // The first pass only opens the hand-laid dialog and cancels it: each of the `kCardCount` card
    // faces must be a focusable button whose accessible name is the card's name. Cancelling must
    // leave the table empty.
    OnNextModal([](QWidget* dialog) {
        for (int card = 1; card <= kCardCount; ++card) {
            auto* face = dialog->findChild<QToolButton*>(QStringLiteral("Card%1").arg(card));
            QVERIFY(face);
            QCOMPARE(face->accessibleName(), Name(card));
            QCOMPARE(face->focusPolicy(), Qt::StrongFocus);
        }
        dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    MenuItem(w, "NJournalManual")->trigger();
    QCOMPARE(CardsOnTable(w), 0);

    program_->Start();
    program_->Stop();
    // The memo lists cards newest first, so the expected reading starts with card 22 as number 3
    // and ends with card 16 as number 1. Each block is followed by a blank line and a rule.
    LayByHand(w, 5, {16, 3, 22});
    const std::string reading = Entry5(3, 22) + "\r\n" + Rule() + Entry5(2, 3) + "\r\n" + Rule() +
                                Entry5(1, 16) + "\r\n" + Rule();
    // `Shown` turns the stored CRLF text into what the memo widget displays, while the spread
    // state keeps the raw text.
    QCOMPARE(Memo(w), Shown(reading));
    QCOMPARE(w.SpreadCommands().State().ReadingHistory, reading);
    // The drawn card before went with the reset; the three lie on the first places.
    QCOMPARE(CardsOnTable(w), 3);
    QCOMPARE(Classify(w.findChild<QLabel*>("Image1")), 16);
    QCOMPARE(Classify(w.findChild<QLabel*>("Image2")), 3);
    QCOMPARE(Classify(w.findChild<QLabel*>("Image3")), 22);
    // Image23 is expected to show 22, the last card laid, alongside the three places.
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), 22);
    QVERIFY(MenuItem(w, "N5")->isChecked());
    QVERIFY(!MenuItem(w, "N9")->isChecked());
    // Drawing goes on from there, numbered after the hand-laid cards.
    program_->Start();
    program_->Stop();
    QCOMPARE(CardsOnTable(w), 4);
    // The memo shows "\n" where the history has CRLF. The new card is expected at the top with
    // number 4.
    QVERIFY(Memo(w).startsWith(QStringLiteral("Расклад на ситуацию\n4.")));
}

void JournalMenuTest::handLaidFullSpreadSaysWhatComesNext() {
    // All 22 laid by hand fill the table as 22 draws do: the window says the
    // spread is complete at once, not only after the next command.
    Tmainw& w = program_->W();
    // Lays all 22 cards in reverse order. After that both Start and Stop must be greyed, the done
    // label visible, and showing the deck and saving available at once.
    LayByHand(w, 7,
              {22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    QCOMPARE(CardsOnTable(w), kCardCount);
    QVERIFY(!w.BtnStart->isEnabled());
    QVERIFY(!w.BtnStop->isEnabled());
    QVERIFY(w.LbSpreadDone->isVisible());
    QVERIFY(MenuItem(w, "N16")->isEnabled());
    QVERIFY(MenuItem(w, "NJournalSave")->isEnabled());
}

// Each row gives whether the reading was saved, whether another card was drawn after saving, and
// the answer given to the discard question. An empty answer means no question is expected, and the
// hand-laid dialog should open directly.
void JournalMenuTest::recordingOverAnUnsavedReadingAsksFirst_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("drawnSince");
    QTest::addColumn<QString>("answer");
    QTest::newRow("unsaved, Нет keeps it") << false << false << "no";
    QTest::newRow("unsaved, Да clears it") << false << false << "yes";
    QTest::newRow("drawn on after saving") << true << true << "no";
    QTest::newRow("saved as it lies: no question") << true << false << "";
}

void JournalMenuTest::recordingOverAnUnsavedReadingAsksFirst() {
    QFETCH(bool, saved);
    QFETCH(bool, drawnSince);
    QFETCH(QString, answer);
    Tmainw& w = program_->W();
    program_->Start();
    program_->Stop();
    // A saved reading with a card drawn after it counts as unsaved again. Only a reading saved
    // exactly as it lies skips the question.
    if (saved) SaveReading(w, QStringLiteral("вопрос"));
    if (drawnSince) {
        program_->Start();
        program_->Stop();
    }
    const QString before = Memo(w);
    const int cards = CardsOnTable(w);
    const auto entries = EntriesIn(home_->JournalFile()).size();

    // A card other than the first drawn: the same card on the same place
    // would give the same memo, and the test could not tell a reset happened.
    const int drawn = int{w.SpreadCommands().State().Laid.front().Card};
    // Example: if the first laid card is 13, the dialog records 14, and otherwise 13. The recorded
    // card then always differs from the one on the table.
    const int laidByHand = drawn == 13 ? 14 : 13;

    QString asked;
    QString question;
    bool recorded = false;
    auto record = [&recorded, laidByHand](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("manualSpread"));
        dialog->findChild<QToolButton*>(QStringLiteral("Card%1").arg(laidByHand))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("record"))->click();
        recorded = true;
    };
    // One handler covers both paths. If the hand-laid dialog comes first it records at once.
    // Otherwise the modal is the discard box: its Yes/No labels are checked, and for "yes" the
    // record handler is queued before clicking, because the hand-laid dialog opens from inside
    // that click.
    OnNextModal([&](QWidget* modal) {
        asked = modal->objectName();
        if (asked == QLatin1String("manualSpread")) {
            record(modal);
            return;
        }
        question = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        QCOMPARE(modal->findChild<QPushButton*>("yes")->text(), QStringLiteral("&Да"));
        QCOMPARE(modal->findChild<QPushButton*>("no")->text(), QStringLiteral("&Нет"));
        // Queued before the click, since "yes" opens the next modal synchronously.
        if (answer == QLatin1String("yes")) OnNextModal(record);
        modal->findChild<QPushButton*>(answer)->click();
    });
    MenuItem(w, "NJournalManual")->trigger();

    if (answer.isEmpty()) {
        QCOMPARE(asked, QStringLiteral("manualSpread"));
    } else {
        QCOMPARE(asked, QStringLiteral("discardReading"));
        QCOMPARE(question, QStringLiteral("Расклад на столе не сохранён в дневник. "
                                          "Убрать его и записать свой расклад?"));
    }
    if (answer == QLatin1String("no")) {
        QVERIFY(!recorded);
        QCOMPARE(Memo(w), before);
        QCOMPARE(CardsOnTable(w), cards);
        QVERIFY(MenuItem(w, "NJournalSave")->isEnabled());
    } else {
        // Polled, because after "yes" the record handler runs only once the second dialog has
        // opened.
        QTRY_VERIFY(recorded);
        // Recording replaces the spread: exactly one card, the one picked, marked as laid by hand.
        QCOMPARE(CardsOnTable(w), 1);
        const auto& laid = w.SpreadCommands().State().Laid;
        QCOMPARE(laid.size(), std::size_t{1});
        QCOMPARE(int{laid.front().Card}, laidByHand);
        QVERIFY(laid.front().ByHand);
        QVERIFY(Memo(w) != before);
    }
    // Asking writes nothing to the journal; the spread recorded goes in.
    QCOMPARE(EntriesIn(home_->JournalFile()).size(),
             entries + (answer == QLatin1String("no") ? 0 : 1));
}

// Prints a one-card spread to a PDF file through the preview, then reads the PDF's text back to
// find the card's first line, the heading word and the card's name.
void JournalMenuTest::printGoesToPaperAsText() {
    Tmainw& w = program_->W();
    LayByHand(w, 5, {7});
    const QString pdf = DeckPath() + QStringLiteral("/printed.pdf");
    QVERIFY(PrintThroughPreview(pdf, [&w] { MenuItem(w, "NJournalPrint")->trigger(); }));
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QString::fromStdString(TextLine1(7, 5))), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Толкование")));
    QVERIFY(text.contains(Name(7)));
}

// A saved question and note must reach the printout along with the spread.
void JournalMenuTest::printCarriesTheSavedQuestionAndNotes() {
    Tmainw& w = program_->W();
    LayByHand(w, 6, {3, 9});
    SaveReading(w, QStringLiteral("вопрос к раскладу"), QStringLiteral("заметка к раскладу"));
    const QString pdf = DeckPath() + QStringLiteral("/printed.pdf");
    QVERIFY(PrintThroughPreview(pdf, [&w] { MenuItem(w, "NJournalPrint")->trigger(); }));
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("вопрос к раскладу")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("заметка к раскладу")), qPrintable(text));
}

// Each row names the file chosen in the export dialog. The last row has no extension and should be
// saved as PDF, matching the dialog's default filter.
void JournalMenuTest::exportEachFormatReadsBack_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("pdf") << "reading.pdf";
    QTest::newRow("html") << "reading.html";
    QTest::newRow("text") << "reading.txt";
    QTest::newRow("odt") << "reading.odt";
    QTest::newRow("no extension takes the filter's") << "reading";
}

void JournalMenuTest::exportEachFormatReadsBack() {
    QFETCH(QString, file);
    Tmainw& w = program_->W();
    LayByHand(w, 5, {16, 4});
    // A separate empty folder, so that the single file the export writes is all that `entryList`
    // finds.
    const QString out = QDir(DeckPath()).filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    ExportTo(out + QLatin1Char('/') + file);
    const QString line = QString::fromStdString(TextLine1(4, 5));

    const QStringList written = QDir(out).entryList(QDir::Files);
    QCOMPARE(written.size(), 1);
    const QString path = out + QLatin1Char('/') + written.front();
    const QByteArray bytes = ReadBytes(path);
    // HTML must carry its images inline as base64 PNG data URIs and must not refer to separate
    // "ovlanta-spread-" files.
    if (file.endsWith(QLatin1String(".html"))) {
        const QString html = QString::fromUtf8(bytes);
        QVERIFY(html.contains(line));
        QVERIFY(html.contains(QStringLiteral("Башня")));
        QVERIFY(html.contains(QStringLiteral("src=\"data:image/png;base64,")));
        QVERIFY(!html.contains(QStringLiteral("ovlanta-spread-")));
    } else if (file.endsWith(QLatin1String(".txt"))) {
        const QString text = QString::fromUtf8(bytes);
        QCOMPARE(text.toUtf8(), bytes);  // valid UTF-8
        QVERIFY(text.contains(line));
        QVERIFY(text.contains(QStringLiteral("Башня")));
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(!text.contains(QChar::ObjectReplacementCharacter));
    } else if (file.endsWith(QLatin1String(".odt"))) {
        QVERIFY(bytes.startsWith("PK"));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
        QVERIFY(unzip.waitForFinished(30000));
        const QString content = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY2(content.contains(line), qPrintable(content.left(400)));
        QVERIFY(content.contains(QStringLiteral("Башня")));
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), path});
        QVERIFY(unzip.waitForFinished(30000));
        QVERIFY(
            QString::fromUtf8(unzip.readAllStandardOutput()).contains(QStringLiteral("Pictures/")));
    } else {
        // Reached for both ".pdf" and the extensionless row. For "reading" the file written is
        // expected to be "reading.pdf".
        QCOMPARE(written.front(), file.endsWith(QLatin1String(".pdf")) ? file : file + ".pdf");
        QVERIFY(bytes.startsWith("%PDF"));
        const QString text = PdfText(path);
        QVERIFY2(text.contains(line), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Башня")));
    }
    // A successful export shows no message box.
    QVERIFY(program_->TakeBoxes().empty());
}

// Rows of target path and the part of the reason the message must contain. The second row's target
// is made a folder by the test itself.
void JournalMenuTest::exportFailureNamesFileAndReason_data() {
    FailureTable("target", {
                               {"folder missing", "missing/reading.pdf", "папки"},
                               {"folder where the file should be", "taken.pdf", "папка, а не файл"},
                           });
}

void JournalMenuTest::exportFailureNamesFileAndReason() {
    QFETCH(QString, target);
    QFETCH(QString, reason);
    Tmainw& w = program_->W();
    LayByHand(w, 9, {1});
    // Made for every row, so "taken.pdf" exists as a folder whichever row runs.
    QVERIFY(QDir(DeckPath()).mkdir(QStringLiteral("taken.pdf")));
    const QString path = QDir(DeckPath()).filePath(target);
    const QString before = Memo(w);
    // The file dialog itself refuses a folder; the write is what is tested here.
    OnNextModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // `AnyFile` mode, with `done(Accepted)` rather than `accept`, gets past the dialog's own
        // check on folders and missing parents, so the program's write is what fails.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "done", Q_ARG(int, QDialog::Accepted));
    });
    MenuItem(w, "NJournalExport")->trigger();
    // Exactly one box must name both the full path and the reason, and a failed export must leave
    // the memo untouched.
    const auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY2(boxes.front().text.contains(path), qPrintable(boxes.front().text));
    QVERIFY2(boxes.front().text.contains(reason), qPrintable(boxes.front().text));
    QCOMPARE(Memo(w), before);
}

QTEST_MAIN(JournalMenuTest)
#include "journal_menu_test.moc"
