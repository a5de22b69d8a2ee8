// News for a screen reader stays on its control until the focus has really
// left it, however late the notice of an earlier focus change comes.
#include "ui/kit/announcer.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace ovlanta;

class AnnouncerTest : public QObject {
    Q_OBJECT

  private slots:
    void lateNoticeOfAnEarlierFocusKeepsTheNews();
    void newsGoesOnceTheFocusLeaves();
};

namespace {

struct Window {
    QWidget top;
    QPushButton* start = new QPushButton(QStringLiteral("Начать"), &top);
    QPushButton* other = new QPushButton(QStringLiteral("Сохранить"), &top);
    Window() {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(start);
        layout->addWidget(other);
        start->setAccessibleDescription(QStringLiteral("своё"));
        top.show();
        top.activateWindow();
    }
};

}  // namespace

void AnnouncerTest::lateNoticeOfAnEarlierFocusKeepsTheNews() {
    // As after a click on a dialog's button: the focus was on that button,
    // then on nothing while the dialog goes; the news is put on the control
    // the focus goes back to before the notices of those changes arrive.
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    Announcer announcer(&w.top);
    w.other->setFocus();
    w.other->clearFocus();
    announcer.Announce(w.start, QStringLiteral("Сохранено в дневник"));
    QCoreApplication::processEvents();
    QCOMPARE(w.start->accessibleDescription(), QStringLiteral("Сохранено в дневник"));
    w.start->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(w.start->accessibleDescription(), QStringLiteral("Сохранено в дневник"));
}

void AnnouncerTest::newsGoesOnceTheFocusLeaves() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    Announcer announcer(&w.top);
    w.start->setFocus();
    QCoreApplication::processEvents();
    announcer.Announce(w.start, QStringLiteral("новость"));
    QCoreApplication::processEvents();
    QCOMPARE(w.start->accessibleDescription(), QStringLiteral("новость"));
    w.other->setFocus();
    QTRY_COMPARE(w.start->accessibleDescription(), QStringLiteral("своё"));
}

QTEST_MAIN(AnnouncerTest)
#include "announcer_test.moc"
