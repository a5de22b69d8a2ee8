/*
 * Builds the printable and exportable document for one or more journal readings as HTML in a
 * QTextDocument. ReadingsDocument joins one SheetHtml fragment per reading. Each fragment draws
 * its card spread with SpreadPicture, stores the picture in the document as an image resource
 * named by SpreadPictureName(n), and refers to it by that name, which HtmlBytes later searches for
 * to inline the picture. Dates go through SheetDate, and user text goes through GuardedText and
 * Escaped.
 */
#include "ui/reading/reading_sheet.h"

#include <QPainter>
#include <QTextDocument>
#include <QUrl>
#include <array>
#include <cstdlib>

#include "deckformat/card_files.h"
#include "deckformat/path_lookup.h"
#include "ui/kit/card_name.h"
#include "ui/kit/picture_loader.h"
#include "ui/kit/window_fonts.h"
#include "ui/reading/reading_render.h"
#include "ui/reading/reading_table.h"

namespace ovlanta {
namespace {

// The main window's table (the group box's inner size) and a card on it.
constexpr QSize kTableSize(507, 600);
// Each card is drawn at the small picture size in table units, so card faces are scaled only by
// the picture's scale.
constexpr QSize kCardSize(kSmallPictureSize.width, kSmallPictureSize.height);

QString Escaped(const QString& text) {
    // Escaping comes first so the inserted br tags stay markup; a two-line note becomes one
    // paragraph with a line break.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

void DrawMissingCard(QPainter& p, const QRect& r, int card) {
    // Stands in for a card whose face could not be loaded: its number is large in the upper part
    // and its name is wrapped beneath it.
    p.fillRect(r, QColor(250, 246, 232));
    p.setPen(QPen(QColor(90, 70, 40), 2));
    p.drawRect(r.adjusted(1, 1, -1, -1));
    QFont big = p.font();
    big.setPixelSize(30);
    big.setBold(true);
    p.setFont(big);
    p.drawText(r.adjusted(0, 10, 0, -60), Qt::AlignCenter, QString::number(card));
    QFont small = p.font();
    small.setPixelSize(11);
    small.setBold(false);
    p.setFont(small);
    p.drawText(r.adjusted(3, 70, -3, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               CardNameText(card));
}

}  // namespace

QImage SpreadPicture(const std::vector<SheetCard>& cards, qreal scale) {
    // At scale 2.0, as SheetHtml uses, the image is 1014 by 1200 pixels. The painter is scaled so
    // that places and card sizes stay in table units.
    const QSize size = kTableSize * scale;
    QImage image(size, QImage::Format_RGB32);
    // Paper under the cards: the picture is printed, and a dark table would
    // put a block of ink on every page.
    image.fill(QColor(252, 251, 247));
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(QPen(QColor(150, 150, 160), 1, Qt::DashLine));
    // Every place gets a dashed outline, so empty places show on paper; the one-pixel shrink keeps
    // the outline inside the card's rectangle.
    for (int place = 1; place <= kCardCount; ++place)
        p.drawRect(QRect(PlaceTopLeft(place), kCardSize).adjusted(0, 0, -1, -1));
    const PictureCommand pictures;
    for (const SheetCard& c : cards) {
        // A card whose number or place falls outside 1..kCardCount is skipped rather than drawn
        // off the table.
        if (c.card < 1 || c.card > kCardCount || c.place < 1 || c.place > kCardCount) continue;
        const QRect r(PlaceTopLeft(c.place), kCardSize);
        QString error;
        const QImage face =
            LoadPictureFile(QString::fromStdString(ResolvePath(SmallFaceName(c.card))), error);
        // A face that fails to load is replaced by a drawn card, not left blank; the error text is
        // not used.
        if (face.isNull()) {
            DrawMissingCard(p, r, c.card);
        } else {
            p.drawImage(r, face);
        }
    }
    return image;
}

QString SheetDate(const QDateTime& when) {
    // offsetFromUtc is in seconds. For example, UTC+3 gives 180 minutes and " (UTC+03:00)", while
    // -330 minutes gives " (UTC-05:30)". Hours and minutes come from the absolute value so the
    // sign is printed once.
    const int offset = when.offsetFromUtc() / 60;
    const int hours = std::abs(offset) / 60;
    const int minutes = std::abs(offset) % 60;
    return when.toString(QStringLiteral("dd.MM.yyyy HH:mm")) +
           QStringLiteral(" (UTC%1%2:%3)")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(hours, 2, 10, QLatin1Char('0'))
               .arg(minutes, 2, 10, QLatin1Char('0'));
}

QString SpreadPictureName(std::size_t n) {
    return QStringLiteral("ovlanta-spread-%1.png").arg(n);
}

namespace {

// One reading's part of the page; its picture goes into doc under its name.
QString SheetHtml(const ReadingSheet& sheet, std::size_t n, QTextDocument& doc) {
    // Drawn at twice the table size and shown below at half its pixels, so the picture prints
    // sharper than it shows on screen.
    const QImage picture = SpreadPicture(sheet.cards, 2.0);
    // The img tag below names this resource, and HtmlBytes looks for the same name to inline the
    // picture, so both must come from SpreadPictureName(n).
    doc.addResource(QTextDocument::ImageResource, QUrl(SpreadPictureName(n)), picture);

    QString cards;
    for (std::size_t i = 0; i < sheet.cards.size(); ++i) {
        const SheetCard& c = sheet.cards[i];
        cards +=
            // The number is the line's own text, so text and ODT files keep it too.
            QStringLiteral("<p style=\"margin-left: 20px\">%1. %2 (место %3)</p>")
                .arg(i + 1)
                .arg(Escaped(CardNameText(c.card)))
                .arg(c.place);
    }
    QString html;
    // Each reading after the first starts a new page on paper.
    html += n == 0 ? QStringLiteral("<h1>")
                   : QStringLiteral("<h1 style=\"page-break-before: always\">");
    html += QStringLiteral("Расклад: %1</h1>").arg(Escaped(sheet.spreadCaption));
    html += QStringLiteral("<p>%1%2</p>")
                .arg(Escaped(SheetDate(sheet.when)),
                     sheet.manual ? QStringLiteral(", карты разложены вручную") : QString());
    // An empty question, empty notes and empty practice fields leave no line at all.
    if (!sheet.question.isEmpty())
        html +=
            QStringLiteral("<p><b>Вопрос:</b> %1</p>").arg(Escaped(GuardedText(sheet.question)));
    // Half the picture's pixels in points: sharp on paper, a sensible size on screen.
    html += QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                .arg(SpreadPictureName(n))
                .arg(picture.width() / 2)
                .arg(picture.height() / 2);
    if (!cards.isEmpty()) html += QStringLiteral("<h2>Карты</h2>%1").arg(cards);
    html += QStringLiteral("<h2>Толкование</h2>");
    const std::vector<ReadingSection> sections = ReadingSections(sheet.reading);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The rule between entries stands on a line of its own.
        if (i > 0) html += QStringLiteral("<p>%1</p>").arg(kSeparatorLine);
        html += QStringLiteral("<h3>%1</h3>").arg(Escaped(sections[i].title));
        // An entry's lines become one paragraph, with Escaped turning each newline between them
        // into a line break.
        if (!sections[i].lines.isEmpty())
            html += QStringLiteral("<p>%1</p>").arg(Escaped(sections[i].lines.join(u'\n')));
    }
    if (!sheet.notes.isEmpty())
        html += QStringLiteral("<h2>Заметки</h2><p>%1</p>").arg(Escaped(GuardedText(sheet.notes)));
    // The practice: one line each, as the journal window names them.
    const std::pair<QString, const QString*> practice[] = {
        {QStringLiteral("Для кого"), &sheet.querent},
        {QStringLiteral("Метки"), &sheet.tags},
        {QStringLiteral("Сбылось?"), &sheet.outcome},
        {QStringLiteral("Что произошло"), &sheet.outcomeNote},
        {QStringLiteral("Как прошёл день"), &sheet.eveningNote}};
    for (const auto& [label, text] : practice) {
        if (text->isEmpty()) continue;
        // A label that ends in a question mark gets no colon: "Сбылось?" stays as it is, while
        // "Метки" becomes "Метки:".
        html += QStringLiteral("<p><b>%1%2</b> %3</p>")
                    .arg(label, label.endsWith(u'?') ? QString() : QStringLiteral(":"),
                         Escaped(GuardedText(*text)));
    }
    return html;
}

}  // namespace

std::unique_ptr<QTextDocument> ReadingsDocument(const std::vector<ReadingSheet>& sheets) {
    auto doc = std::make_unique<QTextDocument>();
    // One reading is titled by its spread caption, several by the journal's title. The same title
    // goes into the HTML head and into the document's title metadata, which the PDF export reads.
    const QString title =
        sheets.size() == 1 ? sheets.front().spreadCaption : QStringLiteral("Дневник раскладов");
    QString html =
        QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>")
            .arg(Escaped(title));
    // n sets both the picture's resource name and whether a page break comes first, so it must be
    // the reading's position in sheets.
    for (std::size_t n = 0; n < sheets.size(); ++n) html += SheetHtml(sheets[n], n, *doc);
    html += QStringLiteral("</body></html>");
    doc->setHtml(html);
    doc->setMetaInformation(QTextDocument::DocumentTitle, title);
    return doc;
}

std::unique_ptr<QTextDocument> ReadingDocument(const ReadingSheet& sheet) {
    // A single reading is the one-sheet case of the journal document, so it gets the same layout
    // and its caption as title.
    return ReadingsDocument({sheet});
}

}  // namespace ovlanta
