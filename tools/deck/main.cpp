// Writes the sample deck: card pictures with their "@2x" twins for screens
// at a device pixel ratio of 2, the candle clip, the interpretation
// texts in the program's code page and the compiled help documents.
//
//   ovlanta_deck --out DIR --texts DIR [--help DIR]
//
// Exits 1 naming every file it could not make; everything else is still written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "deckformat/card_files.h"
#include "tools/avi_writer.h"
#include "tools/deck/candle.h"
#include "tools/deck/card_face.h"
#include "tools/deck/chm_build.h"
#include "tools/deck/deck_cards.h"
#include "tools/deck/fonts.h"
#include "tools/deck/picture_out.h"
#include "tools/deck/text_convert.h"

namespace {

using namespace ovlanta::deck;
using ovlanta::BaseName;
using ovlanta::kCardCount;
using ovlanta::kHelpBookFile;
using ovlanta::kHelpDocuments;
using ovlanta::kLargeBackFile;
using ovlanta::kSmallBackFile;
using ovlanta::kTwinScale;
using ovlanta::LargeFaceName;
using ovlanta::SmallFaceName;
using ovlanta::TwinName;

// Without a session the offscreen platform complains about the runtime
// folder, which the generator never uses; everything else gets through.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths:"))) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::abort();
}

struct Options {
    QString out, texts, help;
};

bool ParseOptions(const QStringList& args, Options& o) {
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--out"))
            o.out = args[i + 1];
        else if (args[i] == QLatin1String("--texts"))
            o.texts = args[i + 1];
        else if (args[i] == QLatin1String("--help"))
            o.help = args[i + 1];
        else
            return false;
    }
    return args.size() % 2 == 1 && !o.out.isEmpty() && !o.texts.isEmpty();
}

void Fail(int& failures, const QString& message) {
    std::fprintf(stderr, "ovlanta_deck: %s\n", message.toLocal8Bit().constData());
    ++failures;
}

// root + the deck name with its backslash as a slash ("card\\1.jpg").
QString DeckPath(const QString& root, const std::string& name) {
    return root + QLatin1Char('/') + QString::fromStdString(name).replace(QLatin1Char('\\'), '/');
}

void WritePictures(const QString& root, int& failures) {
    QString error;
    // Each picture under its deck name and its twin for a device pixel ratio
    // of 2 under the twin's name ("card\\0000@2x.jpg").
    auto write = [&](auto draw, std::string_view name) {
        for (int ratio : {1, kTwinScale}) {
            const std::string file = ratio == 1 ? std::string(name) : TwinName(name);
            if (!WriteJpeg(draw(ratio), DeckPath(root, file), error)) Fail(failures, error);
        }
    };
    write([](int ratio) { return DrawBack(Picture::Small, ratio); }, kSmallBackFile);
    write([](int ratio) { return DrawBack(Picture::Large, ratio); }, kLargeBackFile);
    for (int n = 1; n <= kCardCount; ++n) {
        write([n](int ratio) { return DrawFace(n, Picture::Small, ratio); }, SmallFaceName(n));
        write([n](int ratio) { return DrawFace(n, Picture::Large, ratio); }, LargeFaceName(n));
    }
}

void WriteTexts(const QString& from, const QString& to, int& failures) {
    for (int n = 1; n <= kCardCount; ++n) {
        for (int t = 5; t <= 9; ++t) {
            const QString name = QStringLiteral("txt_%1_%2.txt").arg(n).arg(t);
            const QString source = from + QLatin1Char('/') + name;
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly)) {
                Fail(failures, source + QStringLiteral(": missing text source"));
                continue;
            }
            const QByteArray utf8 = in.readAll();
            std::string converted, error;
            if (!Utf8ToCp1251Crlf(utf8.toStdString(), converted, error)) {
                Fail(failures, source + QStringLiteral(": ") + QString::fromStdString(error));
                continue;
            }
            QFile out(to + QLatin1Char('/') + name);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                out.write(converted.data(), static_cast<qint64>(converted.size())) !=
                    static_cast<qint64>(converted.size()))
                Fail(failures, out.fileName() + QStringLiteral(": cannot write"));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs a GUI application but never a display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietHandler);
    QGuiApplication app(argc, argv);

    Options o;
    if (!ParseOptions(app.arguments(), o)) {
        std::fprintf(stderr, "usage: ovlanta_deck --out DIR --texts DIR [--help DIR]\n");
        return 2;
    }
    QString error;
    if (!LoadFonts(error)) {
        std::fprintf(stderr, "ovlanta_deck: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const QString cards = o.out + QStringLiteral("/card");
    const QString texts = o.out + QStringLiteral("/text");
    const QString help = o.out + QStringLiteral("/Help");
    for (const QString& dir : {cards, texts, help}) {
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "ovlanta_deck: cannot create %s\n", dir.toLocal8Bit().constData());
            return 1;
        }
    }

    int failures = 0;
    WritePictures(o.out, failures);
    const QString clip = o.out + QStringLiteral("/svecha.avi");
    if (!ovlanta::WriteAviFile(clip.toStdString(), MakeCandleClip()))
        Fail(failures, clip + QStringLiteral(": cannot write"));
    WriteTexts(o.texts, texts, failures);
    if (!o.help.isEmpty()) {
        // The arcana book shows each card's large face beside its text.
        ChmExtraFiles faces;
        for (int n = 1; n <= kCardCount; ++n)
            faces.push_back({QStringLiteral("arcan%1.jpg").arg(n, 2, 10, QLatin1Char('0')),
                             cards + QStringLiteral("/%1.jpg").arg(n)});
        // Each document's sources are a folder <name>/ holding <name>.hhp.
        for (std::string_view document : kHelpDocuments) {
            const QString file = QString::fromUtf8(BaseName(document));
            const QString name = QFileInfo(file).completeBaseName();
            if (!BuildChm(o.help, name, help + QLatin1Char('/') + file, error,
                          document == kHelpBookFile ? faces : ChmExtraFiles()))
                Fail(failures, error);
        }
    }
    if (failures > 0) {
        std::fprintf(stderr, "ovlanta_deck: %d file(s) could not be made\n", failures);
        return 1;
    }
    return 0;
}
