/*
 * Builds small CHM help documents for tests. Page and Picture make the file bytes, ContentsFile
 * writes the nested contents list, and TwoPageHelp puts them together in a HelpSource. CompileHelp
 * writes that source and a project file into a temporary folder and hands the folder to
 * deck::BuildChm; the folder is deleted when CompileHelp returns.
 */
#include "tests/ui/help/chm_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <tuple>

#include "tools/deck/chm_build.h"

namespace ovlanta::test {
namespace {

// A solid 24 by 16 PNG, the pic.png that index.html shows; QBuffer writes the encoded bytes
// straight into png.
QByteArray Picture() {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

// Every page links style.css, so the style sheet must be among the source's files.
QByteArray Page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
               "<title>%1</title><link rel=\"stylesheet\" href=\"style.css\"></head>\n"
               "<body>%2</body></html>\n")
        .arg(title, body)
        .toUtf8();
}

}  // namespace

// depth counts the lists open inside the outer one. Entries at levels 0 then 1 add one "<UL>"
// before the second item, and the loop at the end closes it before the outer list. A jump of
// several levels opens or closes that many lists at once.
QString ContentsFile(const QList<std::tuple<QString, QString, int>>& entries) {
    QString hhc = QStringLiteral("<HTML><HEAD></HEAD><BODY>\n<UL>\n");
    int depth = 0;
    for (const auto& [name, page, level] : entries) {
        for (; depth < level; ++depth) hhc += QStringLiteral("<UL>\n");
        for (; depth > level; --depth) hhc += QStringLiteral("</UL>\n");
        hhc += QStringLiteral(
                   "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">"
                   "<param name=\"Local\" value=\"%2\"></OBJECT>\n")
                   .arg(name, page);
    }
    for (; depth > 0; --depth) hhc += QStringLiteral("</UL>\n");
    return hhc + QStringLiteral("</UL>\n</BODY></HTML>\n");
}

HelpSource TwoPageHelp(const QString& title) {
    HelpSource source;
    source.title = title;
    // The second entry is at level 1, so it nests under the first.
    source.contents = ContentsFile({{title + QStringLiteral(" — начало"), "index.html", 0},
                                    {QStringLiteral("Вторая страница"), "second.html", 1}});
    source.files = {
        {"index.html",
         Page(title, QStringLiteral("<h1>%1 — начало</h1><p><img src=\"pic.png\" "
                                    "alt=\"picture\"></p><p><a href=\"second.html\">дальше</a></p>")
                         .arg(title))},
        {"second.html", Page(QStringLiteral("Вторая"),
                             QStringLiteral("<h1>Вторая страница</h1>"
                                            "<p><a href=\"index.html\">назад к началу</a></p>"))},
        {"pic.png", Picture()},
        {"style.css", "h1 { color: #204080; }\n"},
    };
    return source;
}

bool CompileHelp(const HelpSource& source, const QString& outPath, QString& error) {
    // The folder lives only as long as scratch, so BuildChm has to run before this function
    // returns.
    QTemporaryDir scratch;
    const QString dir = scratch.path() + QLatin1Char('/') + source.name;
    if (!scratch.isValid() || !QDir().mkpath(dir)) {
        error = QStringLiteral("cannot make a scratch folder");
        return false;
    }
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Multi-argument arg fills every %1 at once, so the name appears in both file lines. A % in
    // the title is not read as a placeholder.
    QString hhp = QStringLiteral(
                      "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=%1.chm\n"
                      "Contents file=%1.hhc\nDefault topic=%2\nDisplay compile progress=No\n"
                      "Language=0x419 Russian\nTitle=%3\n\n[FILES]\n")
                      .arg(source.name, source.defaultTopic, source.title);
    // With an index, its line goes just before Default topic and the .hhk is written. With an
    // empty index, no index file is named at all.
    if (!source.index.isEmpty()) {
        hhp.replace(QStringLiteral("Default topic="),
                    QStringLiteral("Index file=%1.hhk\nDefault topic=").arg(source.name));
        if (!put(source.name + QStringLiteral(".hhk"), source.index.toUtf8())) {
            error = QStringLiteral("cannot write the index");
            return false;
        }
    }
    // Each name is listed under [FILES] and written to disk; the first failed write stops the
    // build.
    for (const auto& [name, bytes] : source.files) {
        hhp += name + QLatin1Char('\n');
        if (!put(name, bytes)) {
            error = name + QStringLiteral(": cannot write");
            return false;
        }
    }
    // The project is written last, after the loop has completed its [FILES] list.
    if (!put(source.name + QStringLiteral(".hhp"), hhp.toUtf8()) ||
        !put(source.name + QStringLiteral(".hhc"), source.contents.toUtf8())) {
        error = QStringLiteral("cannot write the project");
        return false;
    }
    // BuildChm is given the scratch root and the name, not the subfolder the files are in.
    return deck::BuildChm(scratch.path(), source.name, outPath, error);
}

}  // namespace ovlanta::test
