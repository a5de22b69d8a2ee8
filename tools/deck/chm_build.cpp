/*
 * Compiles a help project into a CHM file whose bytes do not depend on when it was built. BuildChm
 * copies the project folder into a temporary directory and adds the shared stylesheet and any
 * extra files. It then converts the project, contents and index files to Windows-1251, runs chmcmd
 * there, and passes the result through ClearChmTimestamps before writing outPath.
 * ClearChmTimestamps walks the ITSF header and directory with ReadLe and ReadEncInt to find the
 * two time fields. Each step reports through the error string, and the first failure stops the
 * build.
 */
#include "tools/deck/chm_build.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

#include "tools/deck/text_convert.h"

namespace ovlanta::deck {
namespace {

// Reads a little-endian value, building it from the last byte back, so 03 00 00 00 gives 3. The
// caller must keep at + bytes within b.
std::uint64_t ReadLe(const QByteArray& b, qsizetype at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// The directory's variable-length numbers: 7 bits a byte, high bit = more.
bool ReadEncInt(const QByteArray& b, qsizetype& at, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9 && at < b.size(); ++i) {
        auto c = static_cast<std::uint8_t>(b[at++]);
        value = (value << 7) | (c & 0x7F);
        if ((c & 0x80) == 0) return true;
    }
    return false;
}

bool CopyTree(const QString& relativeFrom, const QString& to) {
    // The path is made absolute so that relativeFilePath strips exactly the source prefix from
    // each file found. mkpath recreates the subfolders, and the first failed copy stops the walk.
    const QString from = QFileInfo(relativeFrom).absoluteFilePath();
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString src = it.next();
        QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFile::copy(src, dst)) return false;
    }
    return true;
}

// Help viewers read the contents and the project's title in the code page
// of the document's language (Windows-1251 for Russian), while the pages
// carry their own charset; so only the project, contents and index are converted.
bool ConvertProjectFile(const QString& path, QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": cannot read");
        return false;
    }
    std::string converted, why;
    if (!Utf8ToCp1251Crlf(f.readAll().toStdString(), converted, why)) {
        error = path + QStringLiteral(": ") + QString::fromStdString(why);
        return false;
    }
    f.close();
    // The file is reopened with truncation only after the conversion has succeeded, so a failed
    // conversion leaves it as it was. A short write counts as a failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(converted.data(), static_cast<qint64>(converted.size())) !=
            static_cast<qint64>(converted.size())) {
        error = path + QStringLiteral(": cannot write");
        return false;
    }
    return true;
}

// Copies the files into the scratch project and names them in its [FILES]
// list, which chmcmd compiles (it is told not to scan the pages for more).
bool AddExtraFiles(const QString& dir, const QString& name, const ChmExtraFiles& extra,
                   QString& error) {
    QString names;
    for (const auto& [inside, from] : extra) {
        if (!QFile::copy(from, dir + QLatin1Char('/') + inside)) {
            error = from + QStringLiteral(": cannot copy to a scratch folder");
            return false;
        }
        names += inside + QLatin1Char('\n');
    }
    QFile hhp(dir + QLatin1Char('/') + name + QStringLiteral(".hhp"));
    if (!hhp.open(QIODevice::ReadOnly)) {
        error = hhp.fileName() + QStringLiteral(": cannot read");
        return false;
    }
    // The file is read as UTF-8 because BuildChm calls this before the project file is converted
    // to Windows-1251.
    QString text = QString::fromUtf8(hhp.readAll());
    hhp.close();
    const qsizetype files = text.indexOf(QStringLiteral("[FILES]"));
    const qsizetype lineEnd = files < 0 ? -1 : text.indexOf(QLatin1Char('\n'), files);
    if (lineEnd < 0) {
        error = hhp.fileName() + QStringLiteral(": no [FILES] list");
        return false;
    }
    // The names go straight after the [FILES] line, ahead of any files already listed. A [FILES]
    // header with no line break after it is rejected.
    text.insert(lineEnd + 1, names);
    const QByteArray bytes = text.toUtf8();
    if (!hhp.open(QIODevice::WriteOnly | QIODevice::Truncate) || hhp.write(bytes) != bytes.size()) {
        error = hhp.fileName() + QStringLiteral(": cannot write");
        return false;
    }
    return true;
}

}  // namespace

bool ClearChmTimestamps(QByteArray& chm, QString& error) {
    if (chm.size() < 0x60 || !chm.startsWith("ITSF") || ReadLe(chm, 4, 4) != 3) {
        error = QStringLiteral("not a version 3 ITSF file");
        return false;
    }
    // ITSF header: build time at 0x10, content section 0 offset at 0x58.
    for (int i = 0; i < 4; ++i) chm[0x10 + i] = 0;
    const std::uint64_t content = ReadLe(chm, 0x58, 8);

    // The directory entry of #SYSTEM: name, section, offset, length.
    const QByteArray entry("\x08/#SYSTEM", 9);
    qsizetype at = chm.indexOf(entry);
    if (at < 0) {
        error = QStringLiteral("no #SYSTEM entry");
        return false;
    }
    at += entry.size();
    std::uint64_t section = 0, offset = 0, length = 0;
    if (!ReadEncInt(chm, at, section) || !ReadEncInt(chm, at, offset) ||
        !ReadEncInt(chm, at, length) || section != 0 ||
        content + offset + length > static_cast<std::uint64_t>(chm.size())) {
        error = QStringLiteral("bad #SYSTEM entry");
        return false;
    }
    // #SYSTEM: a version word, then records of (code, length, data).
    auto pos = static_cast<qsizetype>(content + offset + 4);
    const auto end = static_cast<qsizetype>(content + offset + length);
    // A record whose stated size runs past the end of #SYSTEM stops the walk. Only code 10 records
    // of exactly 4 bytes are zeroed, and the function still returns true if there is none.
    while (pos + 4 <= end) {
        const auto code = ReadLe(chm, pos, 2);
        const auto size = static_cast<qsizetype>(ReadLe(chm, pos + 2, 2));
        if (pos + 4 + size > end) break;
        if (code == 10 && size == 4)
            for (int i = 0; i < 4; ++i) chm[pos + 4 + i] = 0;
        pos += 4 + size;
    }
    return true;
}

bool BuildChm(const QString& sourceDir, const QString& name, const QString& outPath, QString& error,
              const ChmExtraFiles& extra) {
    const QString from = sourceDir + QLatin1Char('/') + name;
    if (!QFile::exists(from + QLatin1Char('/') + name + QStringLiteral(".hhp"))) {
        error = from + QLatin1Char('/') + name + QStringLiteral(".hhp: missing");
        return false;
    }
    // chmcmd writes beside the project; a scratch copy keeps the sources clean.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !CopyTree(from, scratch.path())) {
        error = from + QStringLiteral(": cannot copy to a scratch folder");
        return false;
    }
    // One stylesheet serves every help document.
    const QString style = sourceDir + QStringLiteral("/style.css");
    if (QFile::exists(style) &&
        !QFile::copy(style, scratch.path() + QStringLiteral("/style.css"))) {
        error = style + QStringLiteral(": cannot copy to a scratch folder");
        return false;
    }
    if (!extra.isEmpty() && !AddExtraFiles(scratch.path(), name, extra, error)) return false;
    // This runs after AddExtraFiles, which edits the .hhp as UTF-8. Contents or index files that
    // are absent are skipped.
    for (const char* ext : {".hhp", ".hhc", ".hhk"}) {
        const QString file = scratch.path() + QLatin1Char('/') + name + QLatin1String(ext);
        if (QFile::exists(file) && !ConvertProjectFile(file, error)) return false;
    }
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(scratch.path());
    // Merged channels let the log carry chmcmd's error output as well as its normal output.
    chmcmd.setProcessChannelMode(QProcess::MergedChannels);
    chmcmd.start(QStringLiteral("chmcmd"),
                 {QStringLiteral("--no-html-scan"), name + QStringLiteral(".hhp")});
    if (!chmcmd.waitForStarted(30000)) {
        error = QStringLiteral("cannot run chmcmd (install fp-utils)");
        return false;
    }
    // Success is judged afterwards from the exit status, the exit code and whether the built .chm
    // can be opened.
    chmcmd.waitForFinished(120000);
    const QString log = QString::fromLocal8Bit(chmcmd.readAll());
    const QString built = scratch.path() + QLatin1Char('/') + name + QStringLiteral(".chm");
    QFile in(built);
    if (chmcmd.exitStatus() != QProcess::NormalExit || chmcmd.exitCode() != 0 ||
        !in.open(QIODevice::ReadOnly)) {
        error = from + QStringLiteral(": chmcmd failed:\n") + log;
        return false;
    }
    QByteArray bytes = in.readAll();
    QString why;
    if (!ClearChmTimestamps(bytes, why)) {
        error = built + QStringLiteral(": ") + why;
        return false;
    }
    // outPath is opened only once every earlier step has succeeded, so a failed build leaves any
    // existing file there untouched.
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        error = outPath + QStringLiteral(": cannot write");
        return false;
    }
    return true;
}

}  // namespace ovlanta::deck
