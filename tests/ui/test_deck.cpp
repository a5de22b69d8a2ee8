#include "tests/ui/test_deck.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "media/file_bytes.h"
#include "tools/avi_writer.h"
#include "tools/jpeg_encode.h"
#include "ui/builtin_pictures.h"

namespace ovlanta::test {
namespace {

void Check(bool ok, const QString& what) {
    if (!ok) throw std::runtime_error(("test deck: " + what).toStdString());
}

void WriteSolidJpeg(const QString& path, int width, int height, const QColor& color) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = static_cast<std::uint8_t>(color.red());
        pixels[i + 1] = static_cast<std::uint8_t>(color.green());
        pixels[i + 2] = static_cast<std::uint8_t>(color.blue());
    }
    const auto bytes = EncodeJpeg(pixels, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), JpegColor::Rgb, 95);
    Check(WriteFile(path.toStdString(), bytes), path);
}

// The deck's texts are Windows-1251, as on the desks they come from.
std::string ToCp1251(const QString& text) {
    std::string out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += static_cast<char>(u);
        else if (u >= 0x0410 && u <= 0x044F)
            out += static_cast<char>(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            out += static_cast<char>(0xA8);
        else if (u == 0x0451)
            out += static_cast<char>(0xB8);
        else
            Check(false, QStringLiteral("no Windows-1251 byte for ") + c);
    }
    return out;
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly), path);
    Check(file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
              static_cast<qint64>(bytes.size()),
          path);
}

PalettedClip CandleClip() {
    PalettedClip clip;
    clip.width = 20;
    clip.height = 30;
    clip.palette[0] = 0x00FF00FF;  // key colour
    clip.palette[1] = 0x00FFCC00;
    clip.palette[2] = 0x00FFFFFF;
    for (int f = 0; f < 4; ++f) {
        std::vector<std::uint8_t> frame(clip.width * clip.height, 0);
        for (unsigned y = 10 + static_cast<unsigned>(f); y < clip.height; ++y)
            for (unsigned x = 7; x < 13; ++x) frame[y * clip.width + x] = y < 16 ? 1 : 2;
        clip.frames.push_back(std::move(frame));
    }
    return clip;
}

int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

}  // namespace

QColor CardColor(int card) {
    // Hues spread round the wheel, alternating in brightness.
    return QColor::fromHsv(((card - 1) * 360) / 22, 255, card % 2 ? 240 : 170);
}

QColor DeckSmallBackColor() {
    return QColor(128, 128, 128);
}
QColor DeckLargeBackColor() {
    return QColor(60, 60, 60);
}

std::string TextLine1(int card, int type) {
    return QStringLiteral("Карта %1, тип %2: первая строка").arg(card).arg(type).toStdString();
}

std::string TextLine2(int card, int type) {
    return QStringLiteral("вторая строка %1-%2").arg(card).arg(type).toStdString();
}

void WriteDeck(const QString& dir, bool withClip) {
    const QDir root(dir);
    for (const char* sub : {"card", "text", "Help"}) Check(root.mkpath(sub), sub);
    WriteSolidJpeg(root.filePath("card/0000.jpg"), 75, 136, DeckSmallBackColor());
    WriteSolidJpeg(root.filePath("card/00000.jpg"), 150, 272, DeckLargeBackColor());
    for (int card = 1; card <= 22; ++card) {
        WriteSolidJpeg(root.filePath(QStringLiteral("card/0%1.jpg").arg(card)), 75, 136,
                       CardColor(card));
        WriteSolidJpeg(root.filePath(QStringLiteral("card/%1.jpg").arg(card)), 150, 272,
                       CardColor(card));
        for (int type = 5; type <= 9; ++type) {
            const QString text =
                QString::fromStdString(TextLine1(card, type)) + QStringLiteral("\r\n") +
                QString::fromStdString(TextLine2(card, type)) + QStringLiteral("\r\n");
            WriteBytes(root.filePath(QStringLiteral("text/txt_%1_%2.txt").arg(card).arg(type)),
                       ToCp1251(text));
        }
    }
    for (const char* help : {"Help/help.chm", "Help/azbuka_taro.chm", "Help/hlp.chm"})
        WriteBytes(root.filePath(help), "ITSF");
    if (withClip)
        Check(WriteAviFile(root.filePath("svecha.avi").toStdString(), CandleClip()), "svecha.avi");
}

int Classify(const QImage& image) {
    if (image.isNull()) return kUnknownPicture;
    // The built-in backs are recognised by their exact pixels.
    for (const QImage& builtin : {BuiltinSmallBack(), BuiltinLargeBack()})
        if (image.convertToFormat(QImage::Format_RGB32) ==
            builtin.convertToFormat(QImage::Format_RGB32))
            return kBuiltinBack;
    const QColor seen = image.pixelColor(2, 2);
    constexpr int kTolerance = 24;
    for (int card = 1; card <= 22; ++card)
        if (Distance(seen, CardColor(card)) <= kTolerance) return card;
    if (Distance(seen, DeckSmallBackColor()) <= kTolerance) return kDeckSmallBack;
    if (Distance(seen, DeckLargeBackColor()) <= kTolerance) return kDeckLargeBack;
    return kUnknownPicture;
}

int Classify(const QLabel* picture) {
    return Classify(picture->pixmap().toImage());
}

int CardsOnTable(const QWidget& window) {
    int cards = 0;
    for (int n = 1; n <= 22; ++n) {
        const int shown = Classify(window.findChild<QLabel*>(QStringLiteral("Image%1").arg(n)));
        cards += shown >= 1 && shown <= 22;
    }
    return cards;
}

DeckDir::DeckDir(bool withClip) : previous_(QDir::currentPath()) {
    Check(dir_.isValid(), QStringLiteral("temporary folder"));
    WriteDeck(dir_.path(), withClip);
    Check(QDir::setCurrent(dir_.path()), dir_.path());
}

DeckDir::~DeckDir() {
    QDir::setCurrent(previous_);
}

void DeckDir::Remove(const QString& relative) const {
    Check(QFile::remove(QDir(dir_.path()).filePath(relative)), relative);
}

QString Shown(const std::string& reading) {
    QString text = QString::fromStdString(reading);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text + QLatin1Char('\n');
}

std::string Rule() {
    return std::string(48, '=');
}

}  // namespace ovlanta::test
