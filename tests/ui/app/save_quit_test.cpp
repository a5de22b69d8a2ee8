// Nothing unsaved leaves without asking, on the real window: the quit
// question and each of its answers, a save that fails and stays in its
// dialog, the line that says a save went through, and the session's end
// (a real SIGTERM through the program's signal path), which asks nothing
// and writes nothing half.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>

#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/journal/journal_menu.h"
#include "ui/kit/close_on_signal.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

const QString kSaved = QStringLiteral("Сохранено в дневник");

QPushButton* ButtonOf(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Types question and notes into the save dialog and presses «Сохранить».
void FillAndSave(QWidget* dialog, const QString& question, const QString& notes) {
    dialog->findChild<QLineEdit*>(QStringLiteral("question"))->setText(question);
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->setPlainText(notes);
    ButtonOf(dialog, "save")->click();
}

}  // namespace

class SaveQuitTest : public ProgramTest {
    Q_OBJECT

  public:
    SaveQuitTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void initTestCase();
    void quitAsksOnlyWhenUnsaved_data();
    void quitAsksOnlyWhenUnsaved();
    void quitQuestionAnswers_data();
    void quitQuestionAnswers();
    void failedSaveStaysInItsDialog_data();
    void failedSaveStaysInItsDialog();
    void savedLineShowsAndIsSpoken();
    void signalEndsWithoutAsking_data();
    void signalEndsWithoutAsking();

  private:
    void Draw(int cards);
    // The journal's data folder blocked by a file of that name: no journal
    // can be made there.
    void BlockDataFolder();
    QString Folder() const { return home_->Path() + QStringLiteral("/ovlanta"); }
};

void SaveQuitTest::initTestCase() {
    // The program's own path from a signal to the window, installed once
    // for the process; each test's window is the one it ends.
    OnTerminationSignal(this, [this] {
        if (program_) program_->W().EndSession();
    });
}

void SaveQuitTest::Draw(int cards) {
    const int before = CardsOnTable(program_->W());
    for (int i = 0; i < cards; ++i) {
        program_->Start();
        program_->Stop();
    }
    QCOMPARE(CardsOnTable(program_->W()), before + cards);
}

void SaveQuitTest::BlockDataFolder() {
    QFile blocker(Folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

// How the user asks to quit.
enum class Ask { Keys, Menu, CloseBox };

void Quit(Tmainw& w, Ask how) {
    switch (how) {
        case Ask::Keys:
            // A shortcut reaches an active window only; offscreen, nothing
            // gives the activation back after a dialog as a window manager does.
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
            break;
        case Ask::Menu:
            MenuItem(w, "N3")->trigger();
            break;
        case Ask::CloseBox:
            w.close();
            break;
    }
}

void SaveQuitTest::quitAsksOnlyWhenUnsaved_data() {
    QTest::addColumn<int>("cards");
    QTest::addColumn<bool>("saveFirst");
    QTest::addColumn<bool>("asked");
    QTest::newRow("nothing drawn") << 0 << false << false;
    QTest::newRow("saved") << 2 << true << false;
    QTest::newRow("a card drawn after the save") << 2 << true << true;
    QTest::newRow("drawn") << 1 << false << true;
}

void SaveQuitTest::quitAsksOnlyWhenUnsaved() {
    QFETCH(int, cards);
    QFETCH(bool, saveFirst);
    QFETCH(bool, asked);
    Tmainw& w = program_->W();
    Draw(cards);
    if (saveFirst) SaveReading(w, QStringLiteral("вопрос"));
    if (saveFirst && asked) Draw(1);
    QSignalSpy closed(&w, &Tmainw::Closed);
    QString seen;
    OnNextModal([&seen](QWidget* modal) {
        seen = modal->objectName();
        if (ButtonOf(modal, "cancel")) ButtonOf(modal, "cancel")->click();
    });
    Quit(w, Ask::Keys);
    if (asked) {
        QTRY_COMPARE(seen, QStringLiteral("quitQuestion"));
        QCOMPARE(closed.count(), 0);
        QVERIFY(w.isVisible());
    } else {
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.isVisible());
        // No dialog comes up once the window is gone.
        QTest::qWait(200);
        QVERIFY(seen.isEmpty());
    }
}

void SaveQuitTest::quitQuestionAnswers_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("answer");  // a button, "escape", or "save" then the save's fate
    QTest::addColumn<QString>("saveDialog");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<int>("entries");
    QTest::newRow("Ctrl+Q, save") << int(Ask::Keys) << "save"
                                  << "save" << true << 1;
    QTest::newRow("menu, save cancelled") << int(Ask::Menu) << "save"
                                          << "cancel" << false << 0;
    QTest::newRow("close box, save fails") << int(Ask::CloseBox) << "save"
                                           << "fail" << false << 0;
    QTest::newRow("menu, don't save") << int(Ask::Menu) << "discard"
                                      << "" << true << 0;
    QTest::newRow("close box, cancel") << int(Ask::CloseBox) << "cancel"
                                       << "" << false << 0;
    QTest::newRow("Ctrl+Q, Escape") << int(Ask::Keys) << "escape"
                                    << "" << false << 0;
}

void SaveQuitTest::quitQuestionAnswers() {
    QFETCH(int, how);
    QFETCH(QString, answer);
    QFETCH(QString, saveDialog);
    QFETCH(bool, quits);
    QFETCH(int, entries);
    Tmainw& w = program_->W();
    Draw(2);
    if (saveDialog == QLatin1String("fail")) BlockDataFolder();
    QSignalSpy closed(&w, &Tmainw::Closed);
    QString question, fault;
    bool stillUp = false;
    OnNextModal([&](QWidget* box) {
        question = box->objectName();
        if (question != QLatin1String("quitQuestion")) return;
        auto* message = qobject_cast<QMessageBox*>(box);
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Сохранить расклад в дневник?"));
        QStringList buttons;
        for (QAbstractButton* b : message->buttons()) buttons << b->text().remove(u'&');
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Не сохранять", "Отмена", "Сохранить"}));
        if (answer == QLatin1String("escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        if (answer == QLatin1String("save")) {
            OnNextModal([&](QWidget* dialog) {
                QCOMPARE(dialog->objectName(), QStringLiteral("saveToJournal"));
                if (saveDialog == QLatin1String("cancel")) {
                    ButtonOf(dialog, "cancel")->click();
                    return;
                }
                FillAndSave(dialog, QStringLiteral("Уеду ли я?"), QStringLiteral("заметка"));
                auto* faultLine = dialog->findChild<QLabel*>(QStringLiteral("saveFault"));
                fault = faultLine->isVisible() ? faultLine->text() : QString();
                stillUp = dialog->isVisible();
                if (stillUp) ButtonOf(dialog, "cancel")->click();
            });
        }
        ButtonOf(box, answer.toLatin1().constData())->click();
    });
    Quit(w, static_cast<Ask>(how));
    QTRY_COMPARE(question, QStringLiteral("quitQuestion"));
    if (quits) {
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!w.isVisible());
    } else {
        // The question and whatever followed it are gone, the program stays.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(closed.count(), 0);
        QVERIFY(w.isVisible());
        QCOMPARE(CardsOnTable(w), 2);
    }
    if (saveDialog == QLatin1String("fail")) {
        QVERIFY(stillUp);
        QVERIFY2(fault.contains(QStringLiteral("Папки для дневника")), qPrintable(fault));
    }
    const auto saved = EntriesIn(home_->JournalFile());
    QCOMPARE(int(saved.size()), entries);
    if (entries > 0) {
        QCOMPARE(saved[0].question, std::string("Уеду ли я?"));
        QCOMPARE(saved[0].notes, std::string("заметка"));
        QCOMPARE(saved[0].cards.size(), std::size_t{2});
    }
    // A failed save said so in its dialog, not in another box.
    QVERIFY(program_->TakeBoxes().empty());
}

void SaveQuitTest::failedSaveStaysInItsDialog_data() {
    QTest::addColumn<QString>("then");
    QTest::newRow("another file") << "other";
    QTest::newRow("again once the folder is free") << "retry";
}

void SaveQuitTest::failedSaveStaysInItsDialog() {
    QFETCH(QString, then);
    Tmainw& w = program_->W();
    Draw(1);
    BlockDataFolder();
    const QString other = DeckPath() + QStringLiteral("/другой дневник.sqlite");
    const QString question = QStringLiteral("Что будет с работой?");
    const QString notes = QStringLiteral("строка 1\nстрока 2");
    bool done = false;
    OnNextModal([&](QWidget* dialog) {
        const auto* early = dialog->findChild<QPushButton*>(QStringLiteral("otherJournal"));
        QVERIFY2(!early || !early->isVisible(), "offered only once a save failed");
        FillAndSave(dialog, question, notes);
        // Still up, everything typed kept, the reason said inside.
        QVERIFY(dialog->isVisible());
        auto* fault = dialog->findChild<QLabel*>(QStringLiteral("saveFault"));
        QVERIFY(fault->isVisible());
        QVERIFY2(fault->text().contains(QStringLiteral("Папки для дневника")) &&
                     fault->text().contains(home_->JournalFile()),
                 qPrintable(fault->text()));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("question"))->text(), question);
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->toPlainText(), notes);
        if (then == QLatin1String("retry")) {
            QVERIFY(QFile::remove(Folder()));
            ButtonOf(dialog, "save")->click();
            done = !dialog->isVisible();
            return;
        }
        OnNextModal([&, dialog](QWidget* files) {
            auto* chooser = qobject_cast<QFileDialog*>(files);
            QVERIFY(chooser);
            QCOMPARE(chooser->objectName(), QStringLiteral("otherJournalDialog"));
            QVERIFY(chooser->testOption(QFileDialog::DontUseNativeDialog));
            chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(other);
            QMetaObject::invokeMethod(chooser, "accept");
            QTimer::singleShot(0, dialog, [&, dialog] {
                QVERIFY(dialog->isVisible());
                ButtonOf(dialog, "save")->click();
                done = !dialog->isVisible();
            });
        });
        ButtonOf(dialog, "otherJournal")->click();
    });
    MenuItem(w, "NJournalSave")->trigger();
    QTRY_VERIFY(done);
    const QString file = then == QLatin1String("other") ? other : home_->JournalFile();
    const auto saved = EntriesIn(file);
    QCOMPARE(saved.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(saved[0].question), question);
    QCOMPARE(QString::fromStdString(saved[0].notes), notes);
    QVERIFY(program_->TakeBoxes().empty());
    // The run goes on with the file it saved in: the journal window lists it,
    // and a second save updates that entry there.
    QCOMPARE(w.findChild<JournalMenu*>()->JournalFile(), file);
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    QCOMPARE(List(j)->model()->rowCount(), 1);
    Draw(2);
    SaveReading(w, question);
    QTRY_COMPARE(EntriesIn(file).at(0).cards.size(), std::size_t{3});
    QCOMPARE(EntriesIn(file).size(), std::size_t{1});
}

void SaveQuitTest::savedLineShowsAndIsSpoken() {
    Tmainw& w = program_->W();
    QWidget* group = w.findChild<QWidget*>(QStringLiteral("GroupBox1"));
    const QRect groupBefore = group->geometry();
    const QSize clientBefore = w.Client->size();
    const QSize windowBefore = w.size();
    Draw(1);
    auto* line = w.findChild<QLabel*>(QStringLiteral("LbStatus"));
    QVERIFY(line);
    QVERIFY(!line->isVisible());
    SaveReading(w, QStringLiteral("вопрос"));
    QTRY_VERIFY(line->isVisible());
    QCOMPARE(line->text(), kSaved);
    // Said with the control the keyboard is back on.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QWidget* focus = w.focusWidget();
    QVERIFY(focus);
    QCOMPARE(focus->accessibleDescription(), kSaved);
    // Inside the interpretation's box, clear of the candle and the large
    // card, and nothing of the window moved or grew.
    QVERIFY(QRect(QPoint(0, 0), group->size()).contains(line->geometry()));
    for (const char* name : {"Animate1", "Image23", "MText", "LbSpreadDone"}) {
        auto* other = w.findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(other, name);
        QVERIFY2(!other->geometry().intersects(line->geometry()), name);
    }
    QCOMPARE(group->geometry(), groupBefore);
    QCOMPARE(w.Client->size(), clientBefore);
    QCOMPARE(w.size(), windowBefore);
    // Gone on its own after a few seconds.
    QTest::qWait(2500);
    QVERIFY(line->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), 4000);
}

void SaveQuitTest::signalEndsWithoutAsking_data() {
    QTest::addColumn<QString>("openFirst");
    QTest::newRow("nothing open") << "";
    QTest::newRow("quit question open") << "quitQuestion";
    QTest::newRow("save dialog open") << "saveToJournal";
    QTest::newRow("save dialog open from the quit question") << "quitQuestion saveToJournal";
}

void SaveQuitTest::signalEndsWithoutAsking() {
    QFETCH(QString, openFirst);
    Tmainw& w = program_->W();
    Draw(2);
    QSignalSpy closed(&w, &Tmainw::Closed);
    QStringList seen;
    const QStringList steps = openFirst.split(u' ', Qt::SkipEmptyParts);
    // Each dialog in turn: the last one is up when the signal comes; the
    // question before it is answered «Сохранить».
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        seen << modal->objectName();
        if (seen.size() < steps.size()) {
            OnNextModal(answer);
            ButtonOf(modal, "save")->click();
            return;
        }
        // Typed, not saved yet, when the session ends.
        if (auto* question = modal->findChild<QLineEdit*>(QStringLiteral("question")))
            question->setText(QStringLiteral("не дописано"));
        std::raise(SIGTERM);
    };
    if (steps.isEmpty()) {
        std::raise(SIGTERM);
    } else {
        OnNextModal(answer);
        if (steps.front() == QLatin1String("quitQuestion"))
            Quit(w, Ask::Keys);
        else
            MenuItem(w, "NJournalSave")->trigger();
    }
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(seen, steps);
    QVERIFY(!w.isVisible());
    // Nothing asked after the signal, nothing left up, nothing written.
    QTest::qWait(300);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(seen, steps);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!QFile::exists(home_->JournalFile()));
    QVERIFY(program_->TakeBoxes().empty());
}

QTEST_MAIN(SaveQuitTest)
#include "save_quit_test.moc"
