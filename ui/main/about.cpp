#include "ui/main/about.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>

#include "ui/kit/app_identity.h"
#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/focus_mark.h"
#include "ui/kit/window_colours.h"
#include "ui/kit/window_fonts.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"

namespace ovlanta {
namespace {

QLabel* MakeLink(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                 const QString& description) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLinkColour);
    label->setPalette(palette);
    // On the window's button-face background a label would take the
    // button-text colour (black) instead.
    label->setForegroundRole(QPalette::WindowText);
    label->setCursor(Qt::PointingHandCursor);
    // Reached with Tab and opened with Enter or Space, as with the mouse.
    label->setFocusPolicy(Qt::StrongFocus);
    label->setAccessibleName(caption);
    label->setAccessibleDescription(description);
    return label;
}

// Long captions must stay readable even where the serif font is wider.
void FitLink(QLabel* label) {
    const QPoint designed = label->pos();
    label->setFont(LinkFont());
    label->adjustSize();
    label->move(designed);
}

}  // namespace

TwAbout::TwAbout(DesktopServices& desktop, QWidget* parent)
    : QDialog(parent, Qt::Tool), desktop_(desktop) {
    setObjectName(QStringLiteral("wAbout"));
    setWindowTitle(kAppTitle);
    setWindowIcon(ProgramIcon());
    setFont(WindowFont());
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    move(545, 211);

    MAbout = new QTextEdit(this);
    MAbout->setObjectName(QStringLiteral("MAbout"));
    MAbout->setGeometry(8, 8, 289, 33);
    MAbout->setFrameShape(QFrame::NoFrame);
    MAbout->setReadOnly(true);
    MAbout->setLineWrapMode(QTextEdit::NoWrap);
    MAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette memoPalette = MAbout->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    MAbout->setPalette(memoPalette);
    const QString first = QStringLiteral("Программа разработана ") + kDeveloperName;
    const QString second = QStringLiteral("по заказу ") + kCustomerName;
    MAbout->document()->setDocumentMargin(0);
    MAbout->setPlainText(first + QLatin1Char('\n') + second);
    QTextCursor all(MAbout->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    MAbout->setAccessibleName(QStringLiteral("О программе"));
    MAbout->setAccessibleDescription(MAbout->toPlainText());

    LbKVOR = MakeLink(this, "LbKVOR", kDeveloperLink, QRect(92, 48, 117, 15),
                      QStringLiteral("Открыть страницу разработчика: ") + kDeveloperUrl);
    Label1 = MakeLink(this, "Label1", kCustomerLink, QRect(128, 72, 47, 15),
                      QStringLiteral("Открыть страницу заказчика: ") + kCustomerUrl);
    LbKVOR->installEventFilter(this);
    Label1->installEventFilter(this);

    BtnOK = new QPushButton(QStringLiteral("Ok"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setGeometry(115, 104, 75, 17);
    BtnOK->setDefault(true);
    BtnOK->setAccessibleName(QStringLiteral("Ok"));
    BtnOK->setAccessibleDescription(QStringLiteral("Закрыть окно «О программе»"));
    connect(BtnOK, &QPushButton::clicked, this, &TwAbout::BtnOKClick);

    // The links come after Ok, which stays second.
    setTabOrder(MAbout, BtnOK);
    setTabOrder(BtnOK, LbKVOR);
    setTabOrder(LbKVOR, Label1);
    new FocusMark(this);
    // Over the middle of the main window, wherever that is on the screen.
    KeepWindowPlace(this, QStringLiteral("about"));
    new WindowKeys(this, OnEscape::Close);
}

void TwAbout::FitToFonts() {
    if (fitted_) return;
    fitted_ = true;
    // Both lines must show in full; a wide desktop font is stepped down.
    const QStringList lines = MAbout->toPlainText().split(QLatin1Char('\n'));
    QFont font = WindowFont(10);
    auto widest = [&lines](const QFontMetrics& metrics) {
        int width = 0;
        for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    while (font.pointSize() > 7 && widest(QFontMetrics(font)) > 289 - 8)
        font.setPointSize(font.pointSize() - 1);
    MAbout->setFont(font);
    FitLink(LbKVOR);
    FitLink(Label1);
}

void TwAbout::setVisible(bool visible) {
    // Laid out to its fonts on the first showing, not at start-up: loading
    // the link font and measuring text would only delay the main window.
    if (visible) FitToFonts();
    QDialog::setVisible(visible);
}

void TwAbout::FormActivate() {
    BtnOK->setFocus();
}

void TwAbout::LbKVORClick() {
    desktop_.OpenUrl(QUrl(kDeveloperUrl));
}

void TwAbout::Label1Click() {
    desktop_.OpenUrl(QUrl(kCustomerUrl));
}

void TwAbout::BtnOKClick() {
    accept();
}

void TwAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing starts with the focus on Ok, so Enter closes the window.
    FormActivate();
}

bool TwAbout::eventFilter(QObject* watched, QEvent* event) {
    bool activated = event->type() == QEvent::MouseButtonRelease &&
                     static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Taken here, so Enter on a link does not press the default button.
        activated = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (activated && watched == LbKVOR) {
        LbKVORClick();
        return true;
    }
    if (activated && watched == Label1) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ovlanta
