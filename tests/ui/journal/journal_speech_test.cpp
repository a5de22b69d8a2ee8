// The journal window heard rather than seen: what a delete, an undo and a
// backup's import did is said on the control the keyboard is on, the row the
// user moves to is spoken whole, and the chart names its cards.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextItem>

#include "deckformat/card_files.h"
#include "journal/journal.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/access_events.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/journal/card_chart.h"
#include "ui/journal/journal_list_model.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// The texts a widget paints, taken from the paint engine as it draws them.
class TextRecorder : public QPaintEngine {
  public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

class TextDevice : public QPaintDevice {
  public:
    explicit TextDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextRecorder engine;

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            default:
                return QPaintDevice::metric(metric);
        }
    }

  private:
    QSize size_;
};

QString NameOf(int card) {
    return QString::fromUtf8(CardName(card).data());
}

// What a screen reader says as the focus comes to child of view: the item;
// on a table's cell, every cell of its row, as Orca reads a table's rows.
QString HeardOn(QWidget* view, int child) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(view)->child(child);
    if (!item) return {};
    QAccessibleTableCellInterface* cell = item->tableCellInterface();
    if (!cell) return item->text(QAccessible::Name);
    QAccessibleTableInterface* table = cell->table()->tableInterface();
    QStringList said;
    for (int column = 0; column < table->columnCount(); ++column)
        said << table->cellAt(cell->rowIndex(), column)->text(QAccessible::Name);
    return said.join(QStringLiteral(" | "));
}

// The news where the keyboard is (in the list, on its current row, as a
// screen reader is there), and whether a screen reader was told of it as it
// changed.
void ExpectNews(JournalWindow* j, const EventCapture& capture, const QString& news) {
    QWidget* focus = j->focusWidget();
    QVERIFY(focus);
    const bool inList = focus == List(j);
    if (inList) {
        QCOMPARE(List(j)->currentIndex().data(Qt::AccessibleDescriptionRole).toString(), news);
    } else {
        QCOMPARE(focus->accessibleDescription(), news);
    }
    bool told = false;
    for (const SeenEvent& e : capture.events)
        told = told || ((inList || e.object == focus) &&
                        e.type == QAccessible::DescriptionChanged && e.text == news);
    QVERIFY2(told, qPrintable(Describe(capture.events)));
}

}  // namespace

class JournalSpeechTest : public ProgramTest {
    Q_OBJECT

  public:
    JournalSpeechTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void deleteUndoAndImportAreSaid();
    void theRowMovedToIsSpokenWhole();
    void theChartNamesItsCards();
};

void JournalSpeechTest::deleteUndoAndImportAreSaid() {
    Tmainw& w = program_->W();
    LayByHand(w, 5, {1});
    SaveReading(w, QStringLiteral("первый"));
    LayByHand(w, 5, {2});
    SaveReading(w, QStringLiteral("второй"));
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    EventCapture capture;
    QVERIFY2(capture.Listening(), "the platform has no accessibility at all");
    List(j)->setFocus();
    Pick(j, 0);
    QTest::keyClick(List(j), Qt::Key_Delete);
    QCOMPARE(List(j)->model()->rowCount(), 1);
    // The row that took its place is the one the keyboard is on.
    QCOMPARE(List(j)->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(Cell(j, List(j)->currentIndex().row(), 2), QStringLiteral("первый"));
    ExpectNews(j, capture, QStringLiteral("Запись удалена. Ctrl+Z — вернуть"));
    auto* status = j->findChild<QLabel*>(QStringLiteral("journalStatus"));
    QVERIFY2(status->text().contains(QStringLiteral("Ctrl+Z — вернуть")),
             qPrintable(status->text()));

    capture.events.clear();
    QTest::keyClick(List(j), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(List(j)->model()->rowCount(), 2);
    ExpectNews(j, capture, QStringLiteral("Запись возвращена"));

    // A backup's import: how many entries came in, or why none did.
    QTemporaryDir dir;
    journal::Entry other;
    other.uid = std::string(32, 'b');
    other.spreadType = 9;
    other.spreadCaption = "Самостоятельный";
    other.cards = {{1, 7}};
    const QString backup = dir.filePath(QStringLiteral("copy.json"));
    QFile file(backup);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(journal::WriteBackup({other})));
    file.close();
    capture.events.clear();
    RunBackup(j, "backupImport", backup);
    QCOMPARE(List(j)->model()->rowCount(), 3);
    ExpectNews(j, capture, QStringLiteral("Из копии добавлено записей: 1"));
    program_->TakeBoxes();

    const QString broken = dir.filePath(QStringLiteral("broken.json"));
    QFile bad(broken);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("{\"format\":");
    bad.close();
    capture.events.clear();
    RunBackup(j, "backupImport", broken);
    const auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY2(boxes[0].text.contains(broken), qPrintable(boxes[0].text));
    ExpectNews(j, capture, boxes[0].text);
}

void JournalSpeechTest::theRowMovedToIsSpokenWhole() {
    Tmainw& w = program_->W();
    LayByHand(w, 5, {16});
    SaveReading(w, QStringLiteral("Про работу"));
    LayByHand(w, 6, {1, 3});
    SaveReading(w, QStringLiteral("Про дом"));
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    QTableView* list = List(j);
    list->setFocus();
    Pick(j, 0);
    EventCapture capture;
    QVERIFY2(capture.Listening(), "the platform has no accessibility at all");
    // The focus moves over the rows: each is spoken with its date, type,
    // question and cards, whichever cell the focus is on, and once only.
    struct Move {
        QString spoken;  // the name of what has the focus
        QString heard;   // what a screen reader reads out for it
    };
    const auto spokenOnMove = [&](Qt::Key key) {
        capture.events.clear();
        QTest::keyClick(list, key);
        Move move;
        for (const SeenEvent& e : capture.events)
            if (e.object == list && e.type == QAccessible::Focus)
                move = {e.text, HeardOn(list, e.child)};
        return move;
    };
    Move move = spokenOnMove(Qt::Key_Down);
    QString spoken = move.spoken;
    QVERIFY2(spoken.contains(QStringLiteral("Про работу")), qPrintable(spoken));
    QVERIFY2(spoken.contains(NameOf(16)), qPrintable(spoken));
    QVERIFY2(spoken.contains(Cell(j, 1, 0)), qPrintable(spoken));  // the date
    QVERIFY2(spoken.contains(Cell(j, 1, 1)), qPrintable(spoken));  // the type
    QVERIFY2(move.heard.count(QStringLiteral("Про работу")) == 1, qPrintable(move.heard));
    list->setCurrentIndex(list->model()->index(1, 3));
    move = spokenOnMove(Qt::Key_Up);
    spoken = move.spoken;
    QVERIFY2(spoken.contains(QStringLiteral("Про дом")), qPrintable(spoken));
    QVERIFY2(spoken.contains(NameOf(1) + QStringLiteral(", ") + NameOf(3)), qPrintable(spoken));
    QVERIFY2(spoken.contains(Cell(j, 0, 0)), qPrintable(spoken));
    QVERIFY2(move.heard.count(QStringLiteral("Про дом")) == 1, qPrintable(move.heard));
}

void JournalSpeechTest::theChartNamesItsCards() {
    CardChart chart;
    std::array<int, 22> counts{};
    counts[16 - 1] = 2;
    counts[1 - 1] = 1;
    chart.SetCounts(counts);
    chart.resize(chart.sizeHint());
    // Drawn: each card by its name, not by its number.
    TextDevice device(chart.size());
    chart.render(&device);
    const QStringList& painted = device.engine.texts;
    for (int card = 1; card <= kCardCount; ++card)
        QVERIFY2(painted.contains(NameOf(card)), qPrintable(painted.join(QLatin1Char('|'))));
    QVERIFY2(!painted.contains(QStringLiteral("22")), qPrintable(painted.join(QLatin1Char('|'))));
    // Heard: the chart is reached with Tab and read as names and figures.
    QVERIFY(chart.focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    const QString figures = iface->text(QAccessible::Description);
    QVERIFY2(figures.contains(NameOf(16) + QStringLiteral(": 2")), qPrintable(figures));
    QVERIFY2(figures.contains(NameOf(1) + QStringLiteral(": 1")), qPrintable(figures));
    QVERIFY2(figures.contains(NameOf(22) + QStringLiteral(": 0")), qPrintable(figures));
}

QTEST_MAIN(JournalSpeechTest)
#include "journal_speech_test.moc"
