#pragma once
// Small help documents compiled by chmcmd at test time, the way the deck
// generator compiles the sample help: a contents file, two pages that link
// to each other, a picture and a style sheet.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ovlanta::test {

struct HelpSource {
    QString name = QStringLiteral("doc");  // <name>.hhp, <name>.hhc
    QString title;
    QString defaultTopic = QStringLiteral("index.html");
    QString contents;                         // the .hhc, UTF-8 (compiled as Windows-1251)
    QString index;                            // the .hhk, same form; none when empty
    QList<QPair<QString, QByteArray>> files;  // pages, pictures, style sheets
};

// Two pages: index.html ("<title> — начало", a picture and a link to
// second.html) and second.html (a link back); the contents name both, the
// second one level down.
HelpSource TwoPageHelp(const QString& title);

// The contents file text for entries (name, page) at the given depths.
QString ContentsFile(const QList<std::tuple<QString, QString, int>>& entries);

// Compiles source into outPath. False with chmcmd's reason in error.
bool CompileHelp(const HelpSource& source, const QString& outPath, QString& error);

}  // namespace ovlanta::test
