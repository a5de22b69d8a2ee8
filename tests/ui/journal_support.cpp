#include "tests/ui/journal_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "tests/harness/window_harness.h"
#include "ui/journal_menu.h"

namespace ovlanta::test {

DataHome::DataHome() {
    had_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    previous_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
}

DataHome::~DataHome() {
    if (had_) {
        qputenv("XDG_DATA_HOME", previous_);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
}

void OnNextModal(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 500) return;
        poll->stop();
        poll->deleteLater();
        if (modal) answer(modal);
    });
    poll->start(10);
}

void SaveReading(Tmainw& w, const QString& question, const QString& notes) {
    OnNextModal([question, notes](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("question"))->setText(question);
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->setPlainText(notes);
        dialog->findChild<QPushButton*>(QStringLiteral("save"))->click();
    });
    MenuItem(w, "NJournalSave")->trigger();
}

void LayByHand(Tmainw& w, int type, std::initializer_list<int> cards) {
    const std::vector<int> order(cards);
    OnNextModal([type, order](QWidget* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("spreadType"));
        types->setCurrentIndex(types->findData(type));
        for (int card : order)
            dialog->findChild<QToolButton*>(QStringLiteral("Card%1").arg(card))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("record"))->click();
    });
    MenuItem(w, "NJournalManual")->trigger();
}

std::vector<journal::Entry> EntriesIn(const QString& path) {
    std::vector<journal::Entry> out;
    auto store = journal::Store::Open(path.toStdString(), false);
    if (!store) return out;
    auto all = store->Query({});
    if (!all) return out;
    for (const journal::Summary& s : *all)
        if (auto e = store->Load(s.id)) out.push_back(*e);
    return out;
}

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace ovlanta::test
