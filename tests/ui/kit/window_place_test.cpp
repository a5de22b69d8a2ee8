// Where a secondary window opens and what of its place is kept: over the
// window it comes from, on that window's screen, within the screen's free
// area; where the user left it while that is still on a screen; and nothing
// written for a window nobody moved.
#include "ui/kit/window_place.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "tests/ui/screens.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// Every child window and the viewer window keep their place under this one name. A place stored
// when one window closes is therefore what the next ShowChild reads.
constexpr char kName[] = "child";

// The screen's free area is what positions are measured from, so the offsets in the rows hold
// whatever size each screen is.
QRect AvailableOn(const QString& screen) {
    return ScreenNamed(screen)->availableGeometry();
}

}  // namespace

// Each test gets a fresh parent in init and at most one child owned by it. The settings folder is
// shared across the whole case, but the places file is removed before every test.
class WindowPlaceTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOverItsParentOnTheParentsScreen_data();
    void opensOverItsParentOnTheParentsScreen();
    void opensOverAWindowOfAnotherProgram();
    void staysOnTheScreenWithItsTitleBar_data();
    void staysOnTheScreenWithItsTitleBar();
    void opensWhereTheUserLeftIt_data();
    void opensWhereTheUserLeftIt();
    void placeOnAnUnpluggedMonitorIsNotUsed();
    void untouchedWindowWritesNothing_data();
    void untouchedWindowWritesNothing();
    void parentPlaceCrossesToTheViewerIntact();
    void malformedParentPlaceIsRefused_data();
    void malformedParentPlaceIsRefused();

  private:
    // The parent, shown with its frame at frameTopLeft (logical pixels).
    void ShowParent(QPoint frameTopLeft);
    // A child window of the parent, keeping its place, of client size size.
    QWidget* ShowChild(QSize size, QSize minimum = {});
    void CloseChild();

    QTemporaryDir config_;
    std::unique_ptr<QWidget> parent_;
    QWidget* child_ = nullptr;
};

void WindowPlaceTest::initTestCase() {
    // XDG_CONFIG_HOME is set before WindowPlacesFile is first used, and the check confirms that
    // the file really resolves inside the temporary folder.
    QVERIFY(config_.isValid());
    // Never the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    QVERIFY(WindowPlacesFile().startsWith(config_.path()));
}

void WindowPlaceTest::init() {
    // Each test starts from both screens, since some tests reduce them to the laptop alone.
    if (!SetScreens({kLaptop, kMonitor})) QSKIP("needs the offscreen platform's screens");
    // Removing the file ensures that no place stored by an earlier test decides where a child
    // opens.
    QFile::remove(WindowPlacesFile());
    parent_ = std::make_unique<QWidget>();
    parent_->resize(600, 400);
}

void WindowPlaceTest::cleanup() {
    // The child is a Qt child of the parent, so resetting the parent deletes it. child_ is cleared
    // so that no pointer to it is left.
    parent_.reset();  // and the child with it
    child_ = nullptr;
}

void WindowPlaceTest::ShowParent(QPoint frameTopLeft) {
    parent_->move(frameTopLeft);
    parent_->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent_.get()));
}

QWidget* WindowPlaceTest::ShowChild(QSize size, QSize minimum) {
    // With Qt::Window it is a separate top-level window that the parent still owns and deletes.
    child_ = new QWidget(parent_.get(), Qt::Window);
    child_->resize(size);
    if (minimum.isValid()) child_->setMinimumSize(minimum);
    // KeepWindowPlace is applied before show so that the first placement already follows it.
    KeepWindowPlace(child_, QString::fromLatin1(kName));
    child_->show();
    // A null result lets the caller's QVERIFY fail instead of dereferencing a window that never
    // appeared.
    if (!QTest::qWaitForWindowExposed(child_)) return nullptr;
    return child_;
}

void WindowPlaceTest::CloseChild() {
    // The child is closed before it is deleted, as a user would close it; the tests that follow
    // expect the places file to be written by then.
    child_->close();
    delete child_;
    child_ = nullptr;
}

// Each row gives where the parent's frame goes from the screen's free-area corner, the child's
// client size, and whether the child must be exactly centred over the parent.
void WindowPlaceTest::opensOverItsParentOnTheParentsScreen_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QPoint>("fromScreenCorner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("centred");
    QTest::newRow("on the laptop") << "laptop" << QPoint(300, 150) << QSize(400, 300) << true;
    QTest::newRow("on the monitor") << "monitor" << QPoint(600, 300) << QSize(400, 300) << true;
    // Centred, it would reach onto the laptop: it stays on the monitor.
    QTest::newRow("wider, by the monitor's left edge")
        << "monitor" << QPoint(0, 100) << QSize(900, 300) << false;
    // Centred on a parent near the bottom, a 700-tall child would extend below the laptop's free
    // area, so it is moved up instead.
    QTest::newRow("taller, by the laptop's bottom edge")
        << "laptop" << QPoint(200, 360) << QSize(300, 700) << false;
}

void WindowPlaceTest::opensOverItsParentOnTheParentsScreen() {
    QFETCH(QString, screen);
    QFETCH(QPoint, fromScreenCorner);
    QFETCH(QSize, size);
    QFETCH(bool, centred);
    ShowParent(AvailableOn(screen).topLeft() + fromScreenCorner);
    // This guards the premise of the row: the parent really landed on the intended screen.
    QCOMPARE(parent_->screen()->name(), screen);
    QWidget* child = ShowChild(size);
    QVERIFY(child);
    QCOMPARE(child->screen()->name(), screen);
    // On failure, the child's frame geometry is printed to show where it went.
    QVERIFY2(AvailableOn(screen).contains(child->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(child->frameGeometry().x())
                            .arg(child->frameGeometry().y())
                            .arg(child->frameGeometry().width())
                            .arg(child->frameGeometry().height())));
    // Even when it is shifted to stay on the screen, the child must still overlap its parent.
    QVERIFY(child->frameGeometry().intersects(parent_->frameGeometry()));
    QCOMPARE(child->size(), size);
    if (centred) QCOMPARE(child->frameGeometry().center(), parent_->frameGeometry().center());
}

void WindowPlaceTest::opensOverAWindowOfAnotherProgram() {
    // The help viewer's window has no parent in its process: it is told the
    // place of the program's window.
    const QRect frame(AvailableOn(QStringLiteral("monitor")).topLeft() + QPoint(500, 200),
                      QSize(700, 500));
    QWidget window;
    window.resize(300, 200);
    // ParentPlace gives the frame and decoration of a window in another process, since this window
    // has no parent to measure.
    KeepWindowPlace(&window, QString::fromLatin1(kName), ParentPlace{frame, QMargins(2, 2, 2, 2)});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.screen()->name(), QStringLiteral("monitor"));
    QCOMPARE(window.frameGeometry().center(), frame.center());
}

void WindowPlaceTest::staysOnTheScreenWithItsTitleBar_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    // No screen holds this size, and with no minimum the child is shrunk until its whole frame
    // fits the free area.
    QTest::newRow("larger than the screen") << QSize(3000, 2000) << QSize();
    // It cannot get smaller: its title bar stays reachable, at the top left.
    QTest::newRow("smallest size larger than the screen") << QSize(1500, 900) << QSize(1500, 900);
}

void WindowPlaceTest::staysOnTheScreenWithItsTitleBar() {
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    ShowParent(AvailableOn(QStringLiteral("laptop")).topLeft() + QPoint(400, 200));
    QWidget* child = ShowChild(size, minimum);
    QVERIFY(child);
    const QRect available = AvailableOn(QStringLiteral("laptop"));
    QCOMPARE(child->screen()->name(), QStringLiteral("laptop"));
    if (minimum.isValid()) {
        QCOMPARE(child->size(), minimum);
        // A window that cannot shrink goes to the free area's top-left corner, which keeps its
        // title bar on the screen.
        QCOMPARE(child->frameGeometry().topLeft(), available.topLeft());
    } else {
        QVERIFY(available.contains(child->frameGeometry()));
    }
}

void WindowPlaceTest::opensWhereTheUserLeftIt_data() {
    // maximized checks that the normal geometry, not the maximized one, is what comes back; closed
    // chooses between closing the child and destroying it along with its parent.
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed") << false << true;
    QTest::newRow("maximized, closed") << true << true;
    // Still up when the program ends: it goes with the main window.
    QTest::newRow("up when the program ends") << false << false;
}

void WindowPlaceTest::opensWhereTheUserLeftIt() {
    QFETCH(bool, maximized);
    QFETCH(bool, closed);
    ShowParent(AvailableOn(QStringLiteral("laptop")).topLeft() + QPoint(300, 150));
    QWidget* child = ShowChild(QSize(400, 300));
    QVERIFY(child);
    // Moved to the monitor and made larger, as with the mouse.
    const QRect left(AvailableOn(QStringLiteral("monitor")).topLeft() + QPoint(100, 80),
                     QSize(640, 480));
    child->setGeometry(left);
    // The new geometry is waited for because the platform applies it asynchronously.
    QTRY_COMPARE(child->geometry(), left);
    if (maximized) {
        child->showMaximized();
        QTRY_VERIFY(child->isMaximized());
    }
    if (closed) {
        CloseChild();
    } else {
        // Destroying the parent takes the child with it, as at program end. A new parent is then
        // made just as init makes one.
        parent_.reset();
        child_ = nullptr;
        parent_ = std::make_unique<QWidget>();
        parent_->resize(600, 400);
        ShowParent(AvailableOn(QStringLiteral("laptop")).topLeft() + QPoint(300, 150));
    }
    QVERIFY(QFile::exists(WindowPlacesFile()));

    child = ShowChild(QSize(400, 300));
    QVERIFY(child);
    QCOMPARE(child->screen()->name(), QStringLiteral("monitor"));
    QCOMPARE(child->isMaximized(), maximized);
    // normalGeometry equals left in both cases, so a maximized child still remembers the size it
    // had before maximizing.
    QCOMPARE(child->normalGeometry(), left);
}

void WindowPlaceTest::placeOnAnUnpluggedMonitorIsNotUsed() {
    ShowParent(AvailableOn(QStringLiteral("laptop")).topLeft() + QPoint(300, 150));
    QWidget* child = ShowChild(QSize(400, 300));
    QVERIFY(child);
    child->setGeometry(
        QRect(AvailableOn(QStringLiteral("monitor")).topLeft() + QPoint(100, 80), QSize(640, 480)));
    CloseChild();
    QVERIFY(QFile::exists(WindowPlacesFile()));

    // With the monitor gone, the stored place lies off every screen. The child falls back to being
    // centred over its parent at the requested 400x300, not the stored 640x480.
    QVERIFY(SetScreens({kLaptop}));
    child = ShowChild(QSize(400, 300));
    QVERIFY(child);
    QCOMPARE(child->screen()->name(), QStringLiteral("laptop"));
    QCOMPARE(child->frameGeometry().center(), parent_->frameGeometry().center());
    QCOMPARE(child->size(), QSize(400, 300));
}

void WindowPlaceTest::untouchedWindowWritesNothing_data() {
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("fits") << QSize();
    // Placed larger than asked for: still where the program put it.
    QTest::newRow("smallest size larger than the screen") << QSize(1500, 900);
}

void WindowPlaceTest::untouchedWindowWritesNothing() {
    QFETCH(QSize, minimum);
    ShowParent(AvailableOn(QStringLiteral("laptop")).topLeft() + QPoint(300, 150));
    QWidget* child = ShowChild(QSize(400, 300), minimum);
    QVERIFY(child);
    // Hiding and showing again without moving the child must not count as the user placing it.
    child->hide();
    child->show();
    QVERIFY(QTest::qWaitForWindowExposed(child));
    CloseChild();
    // Even the row whose minimum forced a larger size writes no file, since the program, not the
    // user, sized it.
    QVERIFY(!QFile::exists(WindowPlacesFile()));
}

void WindowPlaceTest::parentPlaceCrossesToTheViewerIntact() {
    ShowParent(AvailableOn(QStringLiteral("monitor")).topLeft() + QPoint(300, 150));
    const ParentPlace place = PlaceOf(*parent_);
    QCOMPARE(place.frame, parent_->frameGeometry());
    QCOMPARE(place.decoration, QMargins(2, 2, 2, 2));  // the offscreen platform's frame
    // Turning the place into an argument and parsing it back must give an equal place.
    QCOMPARE(PlaceFromArgument(PlaceArgument(place)), std::optional(place));
}

// The well-formed argument has eight comma-separated integers, as the rows show. Each row breaks
// one thing: the field count, a non-number, a zero field, a negative field or a value beyond any
// screen.
void WindowPlaceTest::malformedParentPlaceIsRefused_data() {
    QTest::addColumn<QString>("argument");
    QTest::newRow("empty") << "";
    QTest::newRow("too few") << "1,2,300,400";
    QTest::newRow("too many") << "1,2,300,400,1,20,1,1,5";
    QTest::newRow("not numbers") << "a,2,300,400,1,20,1,1";
    QTest::newRow("no width") << "1,2,0,400,1,20,1,1";
    QTest::newRow("negative border") << "1,2,300,400,-1,20,1,1";
    QTest::newRow("beyond any screen") << "99999999,2,300,400,1,20,1,1";
}

void WindowPlaceTest::malformedParentPlaceIsRefused() {
    QFETCH(QString, argument);
    // Every malformed argument must give nullopt, not a partly filled place.
    QCOMPARE(PlaceFromArgument(argument), std::nullopt);
}

QTEST_MAIN(WindowPlaceTest)
#include "window_place_test.moc"
