// The reading as the memo shows it: line breaks, and long lines cut into
// paragraphs the text layout can handle.
#include "ui/reading/memo_text.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>

using ovlanta::kMemoParagraphLimit;
using ovlanta::MemoText;

class MemoTextTest : public QObject {
    Q_OBJECT

  private slots:
    void lineBreaks_data();
    void lineBreaks();
    void longLinesAreCutAfterASpace();
    void longLinesWithoutSpacesAreCutAtTheLimit();
    void surrogatePairsStayWhole();
    void memoTakesAMegabyteLineQuickly();
};

// MemoText turns each CRLF into "\n" and always ends with one "\n". An empty reading therefore
// gives "\n", and a trailing CRLF gives an empty last line. A line of exactly the limit is not
// cut.
void MemoTextTest::lineBreaks_data() {
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("\n");
    QTest::newRow("one line") << QByteArray("A") << QStringLiteral("A\n");
    QTest::newRow("two lines") << QByteArray("A\r\nB") << QStringLiteral("A\nB\n");
    QTest::newRow("final break") << QByteArray("A\r\n") << QStringLiteral("A\n\n");
    QTest::newRow("entry and rule") << QByteArray("Расклад на ситуацию\r\n3.A\r\n\r\n====Расклад")
                                    << QStringLiteral("Расклад на ситуацию\n3.A\n\n====Расклад\n");
    // 'x' is one byte in UTF-8 and one character in QString, so the line's length equals the limit
    // in both.
    const QByteArray exact(kMemoParagraphLimit, 'x');
    QTest::newRow("a line at the limit is kept") << exact << QString::fromLatin1(exact + "\n");
}

void MemoTextTest::lineBreaks() {
    QFETCH(QByteArray, reading);
    QFETCH(QString, shown);
    QCOMPARE(MemoText(reading.toStdString()), shown);
}

void MemoTextTest::longLinesAreCutAfterASpace() {
    // Words of changing lengths, so the cuts fall at different places.
    QString line;
    // Word lengths cycle from 1 to 13 and the letter changes with each word. For example, i = 0
    // gives "а " and i = 1 gives "бб ". The loop runs until the line is at least five limits long.
    for (int i = 0; line.size() < 5 * kMemoParagraphLimit; ++i)
        line += QString(1 + i % 13, QChar(u'а' + i % 32)) + QLatin1Char(' ');
    line += QStringLiteral("конец");
    const QString shown = MemoText(("Заголовок\r\n" + line + "\r\nхвост").toStdString());

    // Splitting gives the header, the pieces of the cut line, "хвост", and an empty string after
    // the final "\n".
    QStringList pieces = shown.split(QLatin1Char('\n'));
    QCOMPARE(pieces.first(), QStringLiteral("Заголовок"));
    QCOMPARE(pieces.takeLast(), QString());  // the line break after the text
    QCOMPARE(pieces.takeLast(), QStringLiteral("хвост"));
    pieces.removeFirst();
    // At least five pieces are needed, since the line is at least five limits long and no piece
    // may exceed one limit.
    QVERIFY(pieces.size() >= 5);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QVERIFY2(pieces[i].size() <= kMemoParagraphLimit, qPrintable(QString::number(i)));
        if (i + 1 < pieces.size()) {
            QVERIFY(pieces[i].endsWith(QLatin1Char(' ')));
            // No later space fits: the piece is as long as it can be.
            const QString next = pieces[i + 1];
            // room is how much the piece could still grow. If the next piece held a space within
            // that many characters, the cut could have been made later, so the cut must be as late
            // as it can be.
            const qsizetype room = kMemoParagraphLimit - pieces[i].size();
            QVERIFY(next.first(std::min(room, next.size())).indexOf(QLatin1Char(' ')) < 0 ||
                    room <= 0);
        }
    }
    // Joined again, the pieces give back the line, so cutting neither adds nor drops a character
    // and each space stays at the end of its piece.
    QCOMPARE(pieces.join(QString()), line);
}

void MemoTextTest::longLinesWithoutSpacesAreCutAtTheLimit() {
    // A line with no spaces is cut hard: three pieces of a full limit each, the 7 left over, and
    // the empty string after the final break, five pieces in all.
    const QString line(3 * kMemoParagraphLimit + 7, QLatin1Char('x'));
    const QStringList pieces = MemoText(line.toStdString()).split(QLatin1Char('\n'));
    QCOMPARE(pieces.size(), 5);
    for (int i = 0; i < 3; ++i) QCOMPARE(pieces[i].size(), kMemoParagraphLimit);
    QCOMPARE(pieces[3].size(), 7);
}

void MemoTextTest::surrogatePairsStayWhole() {
    // A character outside the basic plane straddles the limit.
    const QString line = QString(kMemoParagraphLimit - 1, QLatin1Char('x')) +
                         QString::fromUtf8("\xF0\x9F\x95\xAF") + QString(10, QLatin1Char('y'));
    const QStringList pieces = MemoText(line.toStdString()).split(QLatin1Char('\n'));
    // Three parts: the x's, then the pair with ten y's, then the empty string after the final
    // break.
    QCOMPARE(pieces.size(), 3);
    QCOMPARE(pieces[0].size(), kMemoParagraphLimit - 1);
    QVERIFY(pieces[1].front().isHighSurrogate());
    QCOMPARE(pieces[0] + pieces[1], line);
}

void MemoTextTest::memoTakesAMegabyteLineQuickly() {
    // Whole, a line this long keeps the text layout busy for minutes.
    QPlainTextEdit memo;
    // The memo is given the size of the main window's MText and the same wrapping, so the layout
    // work matches the real memo.
    memo.setGeometry(0, 0, 313, 169);
    memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    std::string line;
    while (line.size() < (1u << 20)) line += "слово ";
    QElapsedTimer timer;
    timer.start();
    memo.setPlainText(MemoText(line));
    memo.repaint();
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // Each cut starts a new block, so the block count must reach at least the line's character
    // count divided by the limit.
    QVERIFY(memo.blockCount() >= QString::fromStdString(line).size() / kMemoParagraphLimit);
}

QTEST_MAIN(MemoTextTest)
#include "memo_text_test.moc"
