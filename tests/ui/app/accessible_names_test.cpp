// Every control a keyboard reaches has a name a screen reader can say: the
// main window, the journal window, the reading window and each dialog, walked
// widget by widget and asked through Qt's accessibility interfaces, as AT-SPI
// asks them.
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/main/card_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// What a screen reader says the control is: its name, or for a combo box,
// whose name Qt on Linux gives as the item chosen, the label that names it.
QString SpokenName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface) return {};
    if (!qobject_cast<QComboBox*>(widget)) return iface->text(QAccessible::Name).trimmed();
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        const QString name = label->text(QAccessible::Name).trimmed();
        if (!name.isEmpty()) return name;
    }
    return {};
}

// A part of a control that a screen reader meets as that control (the line
// a spin box or an editable combo box types into).
bool PartOfAControl(QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    return parent && (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent));
}

// "window: object (class)" for each control the keyboard reaches without a name.
QStringList Unnamed(QWidget* window) {
    QStringList found;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window) || PartOfAControl(w))
            continue;
        if (w->window() != window) continue;  // another window's, walked on its own
        if (SpokenName(w).isEmpty())
            found << QStringLiteral("%1: %2 (%3)")
                         .arg(window->objectName(), w->objectName(),
                              QString::fromLatin1(w->metaObject()->className()));
    }
    return found;
}

}  // namespace

class AccessibleNamesTest : public ProgramTest {
    Q_OBJECT

  public:
    AccessibleNamesTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void everyControlHasAName();
};

void AccessibleNamesTest::everyControlHasAName() {
    Tmainw& w = program_->W();
    program_->Start();
    program_->Stop();
    QStringList unnamed = Unnamed(&w);

    // The dialogs, each walked while it is up.
    const auto walkModal = [&](const char* item) {
        bool seen = false;
        OnNextModal([&](QWidget* dialog) {
            seen = true;
            unnamed << Unnamed(dialog);
            static_cast<QDialog*>(dialog)->reject();
        });
        MenuItem(w, item)->trigger();
        QVERIFY2(seen, item);
    };
    walkModal("NJournalSave");
    walkModal("NJournalManual");
    walkModal("N11");  // About

    SaveReading(w, QStringLiteral("вопрос"));
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    unnamed << Unnamed(j);

    MenuItem(w, "ReadingWindowItem")->trigger();
    MenuItem(w, "CardMeaningsItem")->trigger();
    auto* list = w.findChild<CardList*>();
    QVERIFY(list);
    unnamed << Unnamed(list);
    list->findChild<QPushButton*>(QStringLiteral("CardListOpen"))->click();
    auto* card = w.findChild<CardWindow*>();
    QVERIFY(card);
    unnamed << Unnamed(card);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("ReadingWindow")) unnamed << Unnamed(top);

    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
}

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
