// High-resolution twins ("card\5@2x.jpg") on the real window. The same table
// runs at ratio 1 and, with QT_SCALE_FACTOR=2 in the environment, at ratio 2:
// which file a place and the large picture show, at which pixel ratio and
// size, what is reported, and which twins were opened at all.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <vector>

#include "deckformat/card_files.h"
#include "deckformat/decode_limits.h"
#include "media/file_bytes.h"
#include "media/jpeg_decode.h"
#include "tests/harness/open_watch.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/test_deck.h"
#include "tools/jpeg_encode.h"
#include "ui/kit/picture_loader.h"
#include "ui/main/builtin_pictures.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

enum class Twin { None, Good, GoodUpperCase, Broken, WrongSize, Fifo };
enum class Drawn { OneX, Twin, Report };

qreal RatioUnderTest() {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? 1.0 : factor.toDouble();
}

// A twin that must not be mistaken for its 1x picture: a pale tint of the card's hue.
QColor TwinColor(int card) {
    return QColor::fromHsv(((card - 1) * 360) / 22, 70, 255);
}

std::vector<std::uint8_t> SolidJpeg(int width, int height, const QColor& color) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = static_cast<std::uint8_t>(color.red());
        pixels[i + 1] = static_cast<std::uint8_t>(color.green());
        pixels[i + 2] = static_cast<std::uint8_t>(color.blue());
    }
    return EncodeJpeg(pixels, static_cast<unsigned>(width), static_cast<unsigned>(height),
                      JpegColor::Rgb, 95);
}

QImage Decode(const std::vector<std::uint8_t>& bytes) {
    DecodedPicture picture;
    std::string error;
    if (!DecodeJpeg(bytes.data(), bytes.size(), picture, error, kDeckPictureLimits)) return {};
    return ToImage(picture);
}

QImage DecodeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return Decode(std::vector<std::uint8_t>(data.begin(), data.end()));
}

// Pixels only: the pixel ratio is checked on its own.
bool SamePixels(QImage a, QImage b) {
    a.setDevicePixelRatio(1);
    b.setDevicePixelRatio(1);
    return !a.isNull() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// The expected pixels of one card size: 1x and good twin, per card.
struct Pictures {
    std::array<QImage, 23> oneX;
    std::array<QImage, 23> twin;
};

// Writes the twins of every card at one size ("0" prefix for the small faces).
Pictures WriteTwins(const QString& deck, const char* prefix, QSize size, Twin kind) {
    Pictures expected;
    for (int card = 1; card <= 22; ++card) {
        const QString base = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(card);
        expected.oneX.at(card) = DecodeFile(deck + "/card/" + base + ".jpg");
        const auto twin = SolidJpeg(size.width() * 2, size.height() * 2, TwinColor(card));
        expected.twin.at(card) = Decode(twin);
        QString name = base + QStringLiteral("@2x.jpg");
        if (kind == Twin::GoodUpperCase) name = name.toUpper();
        const QString path = deck + "/card/" + name;
        std::vector<std::uint8_t> bytes;
        switch (kind) {
            case Twin::None:
                continue;
            case Twin::Good:
            case Twin::GoodUpperCase:
                bytes = twin;
                break;
            case Twin::Broken:
                bytes.assign(twin.begin(), twin.begin() + static_cast<long>(twin.size() / 2));
                break;
            case Twin::WrongSize:
                bytes = SolidJpeg(size.width() * 2 + 2, size.height() * 2, TwinColor(card));
                break;
            case Twin::Fifo:
                if (::mkfifo(QFile::encodeName(path).constData(), 0644) != 0)
                    qFatal("mkfifo %s", qPrintable(path));
                continue;
        }
        if (!WriteFile(path.toStdString(), bytes)) qFatal("cannot write %s", qPrintable(path));
    }
    return expected;
}

// Twins of both backs, of the kind asked for (None, Good, Broken, WrongSize).
void WriteBackTwins(const QString& deck, Twin kind) {
    for (const char* back : {"0000", "00000"}) {
        const QSize size = DecodeFile(deck + "/card/" + back + ".jpg").size();
        std::vector<std::uint8_t> bytes;
        if (kind == Twin::Broken)
            bytes = {0xFF, 0xD8, 0xFF};
        else if (kind == Twin::WrongSize)
            bytes = SolidJpeg(size.width(), size.height(), Qt::green);
        else if (kind == Twin::Good)
            bytes = SolidJpeg(size.width() * 2, size.height() * 2, Qt::green);
        else
            continue;
        const QString path = deck + "/card/" + back + "@2x.jpg";
        if (!WriteFile(path.toStdString(), bytes)) qFatal("cannot write %s", qPrintable(path));
    }
}

struct Seen {
    int card = 0;
    Drawn kind = Drawn::Report;  // neither picture of any card
};

Seen Identify(const QLabel* label, const Pictures& pictures) {
    const QImage image = label->pixmap().toImage();
    for (int card = 1; card <= 22; ++card) {
        if (SamePixels(image, pictures.oneX.at(card))) return {card, Drawn::OneX};
        if (SamePixels(image, pictures.twin.at(card))) return {card, Drawn::Twin};
    }
    return {};
}

// The texts of the boxes the program asked for since the last look.
QStringList BoxTexts(Program& p) {
    QStringList texts;
    for (const SeenBox& box : p.TakeBoxes()) texts << box.text;
    return texts;
}

}  // namespace

Q_DECLARE_METATYPE(Twin)
Q_DECLARE_METATYPE(Drawn)

class PictureTwinsTest : public QObject {
    Q_OBJECT

  private slots:
    void drawUsesTheTwinOnlyWhenItFits_data();
    void drawUsesTheTwinOnlyWhenItFits();
    void builtinBacksHaveTwinsToo();
    void eachFileIsReadOncePerCommand_data();
    void eachFileIsReadOncePerCommand();
    void picturesFollowTheWindowsRatio();
};

void PictureTwinsTest::drawUsesTheTwinOnlyWhenItFits_data() {
    QTest::addColumn<Twin>("twin");
    QTest::addColumn<bool>("largeOneX");  // false: every card's 1x large face is missing
    QTest::addColumn<Drawn>("atRatio1");
    QTest::addColumn<Drawn>("atRatio2");

    QTest::newRow("no twins") << Twin::None << true << Drawn::OneX << Drawn::OneX;
    QTest::newRow("twin") << Twin::Good << true << Drawn::OneX << Drawn::Twin;
    QTest::newRow("twin named in upper case")
        << Twin::GoodUpperCase << true << Drawn::OneX << Drawn::Twin;
    QTest::newRow("truncated twin") << Twin::Broken << true << Drawn::OneX << Drawn::OneX;
    QTest::newRow("twin not twice the size")
        << Twin::WrongSize << true << Drawn::OneX << Drawn::OneX;
    QTest::newRow("twin is a FIFO") << Twin::Fifo << true << Drawn::OneX << Drawn::OneX;
    QTest::newRow("1x large face missing, twins present")
        << Twin::Good << false << Drawn::OneX << Drawn::Twin;
}

void PictureTwinsTest::drawUsesTheTwinOnlyWhenItFits() {
    QFETCH(Twin, twin);
    QFETCH(bool, largeOneX);
    QFETCH(Drawn, atRatio1);
    QFETCH(Drawn, atRatio2);
    const qreal ratio = RatioUnderTest();
    const Drawn expected = ratio > 1 ? atRatio2 : atRatio1;

    TempDeck deck;
    const Pictures small = WriteTwins(DeckPath(deck), "0", QSize(75, 136), twin);
    const Pictures large = WriteTwins(DeckPath(deck), "", QSize(150, 272), twin);
    if (!largeOneX)
        for (int card = 1; card <= 22; ++card) deck.Remove(LargeFaceName(card));
    OpenWatch watch(DeckPath(deck) + "/card");

    Program p;
    Tmainw& w = p.W();
    QCOMPARE(w.devicePixelRatio(), ratio);
    QCOMPARE(BoxTexts(p), QStringList{});
    Click(Button(w, "BtnStart"));
    Click(Button(w, "BtnStop"));
    const QStringList boxTexts = BoxTexts(p);

    // The place that took the card: the twin's own pixels, or the 1x file's.
    Seen place;
    QLabel* label = nullptr;
    for (int n = 1; n <= 22 && !place.card; ++n) {
        label = w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n));
        place = Identify(label, small);
    }
    QVERIFY2(place.card, "no place shows a drawn card");
    QCOMPARE(int(place.kind), int(expected));
    const qreal placeRatio = expected == Drawn::Twin ? 2.0 : 1.0;
    QCOMPARE(label->pixmap().devicePixelRatio(), placeRatio);
    QCOMPARE(label->pixmap().size(), QSize(75, 136) * placeRatio);
    QCOMPARE(label->size(), QSize(75, 136));

    QLabel* panel = w.findChild<QLabel*>("Image23");
    if (largeOneX) {
        QVERIFY2(boxTexts.isEmpty(), qPrintable(boxTexts.join('\n')));
        const Seen shown = Identify(panel, large);
        QCOMPARE(shown.card, place.card);
        QCOMPARE(int(shown.kind), int(expected));
        QCOMPARE(panel->pixmap().devicePixelRatio(), placeRatio);
        QCOMPARE(panel->pixmap().size(), QSize(150, 272) * placeRatio);
    } else {
        // The 1x file's failure is reported as ever, naming it and not the twin.
        QCOMPARE(boxTexts.size(), 1);
        QVERIFY2(boxTexts[0].contains(QStringLiteral("card/%1.jpg").arg(place.card)),
                 qPrintable(boxTexts[0]));
        QCOMPARE(Classify(panel), int{kDeckLargeBack});
    }
    QCOMPARE(panel->geometry(), QRect(88, 200, 150, 272));

    // At ratio 1 no twin is opened at all; at ratio 2 the drawn card's are.
    QStringList twinsOpened;
    for (const QString& name : watch.Opened())
        if (name.contains(QLatin1String("@2x"), Qt::CaseInsensitive)) twinsOpened << name;
    if (ratio <= 1) {
        QVERIFY2(twinsOpened.isEmpty(), qPrintable(twinsOpened.join(' ')));
    } else if (twin != Twin::None && twin != Twin::Fifo) {
        QVERIFY2(
            twinsOpened.contains(QStringLiteral("0%1@2x.jpg").arg(place.card), Qt::CaseInsensitive),
            qPrintable(twinsOpened.join(' ')));
    }
}

void PictureTwinsTest::builtinBacksHaveTwinsToo() {
    // Without the deck's backs the window keeps its own, sharp at ratio 2.
    TempDeck deck;
    deck.Remove(kSmallBackFile);
    deck.Remove(kLargeBackFile);
    Program p;
    Tmainw& w = p.W();
    QCOMPARE(BoxTexts(p).size(), 1);
    const qreal ratio = RatioUnderTest();
    const qreal shownRatio = ratio > 1 ? 2.0 : 1.0;
    const QImage smallBack = BuiltinSmallBack(ratio);
    const QImage largeBack = BuiltinLargeBack(ratio);
    QCOMPARE(smallBack.devicePixelRatio(), shownRatio);
    QCOMPARE(smallBack.size(), QSize(75, 136) * shownRatio);
    QCOMPARE(largeBack.size(), QSize(150, 272) * shownRatio);
    for (int n = 1; n <= 22; ++n) {
        const auto* place = w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n));
        QVERIFY(SamePixels(place->pixmap().toImage(), smallBack));
        QCOMPARE(place->pixmap().devicePixelRatio(), shownRatio);
        QCOMPARE(place->size(), QSize(75, 136));
    }
    const auto* panel = w.findChild<QLabel*>("Image23");
    QVERIFY(SamePixels(panel->pixmap().toImage(), largeBack));
    QCOMPARE(panel->size(), QSize(150, 272));
}

void PictureTwinsTest::eachFileIsReadOncePerCommand_data() {
    QTest::addColumn<Twin>("twin");
    QTest::newRow("no twins") << Twin::None;
    QTest::newRow("twins") << Twin::Good;
    QTest::newRow("truncated twins") << Twin::Broken;
    QTest::newRow("twins not twice the size") << Twin::WrongSize;
}

// Start-up, a draw and each reset show the same backs 22 times; whatever the
// twins are, no file is opened twice in one command, and at ratio 1 no twin
// at all.
void PictureTwinsTest::eachFileIsReadOncePerCommand() {
    QFETCH(Twin, twin);
    TempDeck deck;
    WriteTwins(DeckPath(deck), "0", QSize(75, 136), twin);
    WriteTwins(DeckPath(deck), "", QSize(150, 272), twin);
    WriteBackTwins(DeckPath(deck), twin);
    OpenWatch watch(DeckPath(deck) + "/card");
    const auto checkOnce = [&](const char* command) {
        const QStringList opened = watch.Take();
        for (const QString& name : opened) {
            QVERIFY2(opened.count(name) == 1, qPrintable(QStringLiteral("%1: %2 opened %3 times")
                                                             .arg(QLatin1String(command), name)
                                                             .arg(opened.count(name))));
            if (RatioUnderTest() <= 1)
                QVERIFY2(!name.contains(QLatin1String("@2x")), qPrintable(name));
        }
    };
    Program p;
    Tmainw& w = p.W();
    QCOMPARE(BoxTexts(p), QStringList{});
    checkOnce("start-up");
    Click(Button(w, "BtnStart"));
    Click(Button(w, "BtnStop"));
    checkOnce("draw");
    for (int reset = 0; reset < 3; ++reset) {
        p.Reset();
        checkOnce("reset");
    }
    p.ShowDeck();
    checkOnce("deck shown");
    QCOMPARE(BoxTexts(p), QStringList{});
}

// Moved to a screen of another scale, the window shows every picture again at
// the new ratio: twins at 2, 1x pictures at 1, each in the same room.
void PictureTwinsTest::picturesFollowTheWindowsRatio() {
    TempDeck deck;
    const Pictures small = WriteTwins(DeckPath(deck), "0", QSize(75, 136), Twin::Good);
    const Pictures large = WriteTwins(DeckPath(deck), "", QSize(150, 272), Twin::Good);
    WriteBackTwins(DeckPath(deck), Twin::Good);
    Program p;
    Tmainw& w = p.W();
    Click(Button(w, "BtnStart"));
    Click(Button(w, "BtnStop"));
    QCOMPARE(BoxTexts(p), QStringList{});
    const QList<QLabel*> labels = [&] {
        QList<QLabel*> all;
        for (int n = 1; n <= 23; ++n) all << w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n));
        return all;
    }();
    const auto expectRatio = [&](qreal ratio) {
        int faces = 0;
        for (QLabel* label : labels) {
            const bool isLarge = label->objectName() == QLatin1String("Image23");
            const QSize room = isLarge ? QSize(150, 272) : QSize(75, 136);
            QCOMPARE(label->pixmap().devicePixelRatio(), ratio);
            QCOMPARE(label->pixmap().size(), room * ratio);
            QCOMPARE(label->size(), room);
            const Seen seen = Identify(label, isLarge ? large : small);
            if (seen.card) {
                ++faces;
                QCOMPARE(int(seen.kind), int(ratio > 1 ? Drawn::Twin : Drawn::OneX));
            }
        }
        QCOMPARE(faces, 2);  // the drawn card on its place and as the large card
    };
    for (const qreal ratio : {2.0, 1.0, 2.0}) {
        w.ShowPicturesAtRatio(ratio);
        expectRatio(ratio);
    }
    // Told that its screen changed, the window goes back to its own ratio.
    QEvent moved(QEvent::ScreenChangeInternal);
    QCoreApplication::sendEvent(&w, &moved);
    expectRatio(w.devicePixelRatio() > 1 ? 2.0 : 1.0);
    QCOMPARE(BoxTexts(p), QStringList{});
}

QTEST_MAIN(PictureTwinsTest)
#include "picture_twins_test.moc"
