// The baseline for the start-up benchmark: a bare Qt 6 window with the same
// controls as the main window (group boxes, 23 picture labels, two buttons,
// a memo, a menu, an animated label), no engine and no data files.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Minimal baseline");
    auto* central = new QWidget;
    central->setFixedSize(862, 612);
    window.setCentralWidget(central);

    auto* table = new QGroupBox("Table", central);
    table->setGeometry(16, 8, 505, 593);
    const int lefts[] = {16, 96, 176, 256, 336, 416};
    for (int i = 0; i < 22; ++i) {
        auto* place = new QLabel(table);
        const int row = i / 6;
        const int left = row < 3 ? lefts[i % 6] : lefts[1 + i % 6];
        place->setGeometry(left, 16 + 144 * row, 75, 136);
        place->setFrameShape(QFrame::Box);
    }
    (new QPushButton("Start", table))->setGeometry(16, 448, 75, 136);
    (new QPushButton("Stop", table))->setGeometry(416, 447, 75, 136);

    auto* panel = new QGroupBox("Panel", central);
    panel->setGeometry(528, 8, 329, 593);
    auto* memo = new QPlainTextEdit("Memo", panel);
    memo->setGeometry(8, 16, 313, 169);
    auto* large = new QLabel(panel);
    large->setGeometry(88, 200, 150, 272);
    auto* clip = new QLabel(panel);
    clip->setGeometry(140, 507, 53, 70);
    int frame = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, clip,
                     [&] { clip->setText(QString::number(++frame % 4)); });
    tick.start(100);

    for (const char* title : {"Menu", "Types", "Help"}) {
        QMenu* menu = window.menuBar()->addMenu(title);
        for (int i = 0; i < 4; ++i) menu->addAction(QString("Item %1").arg(i));
    }
    window.adjustSize();
    window.show();
    return app.exec();
}
