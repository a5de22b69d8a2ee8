/*
 * Prepares help pages for display and search. PreparedHelpPage rewrites raw HTML in one scan:
 * stylesheet links without a type get type="text/css", and table tags nested deeper than
 * kMaxHelpTableDepth become blanks and line breaks. HelpPageText reduces a page to plain text by
 * dropping tags and the bodies of script, style and title and by decoding entities. HelpPageTitle
 * runs HelpPageText on the title element. ClassifyHelpLink sorts link URLs into inside, browser
 * and refused. HelpPictures::Decode decodes a page's pictures against a pixel budget, used_, that
 * builds up across its calls.
 */
#include "ui/help/help_page.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QStringView>
#include <algorithm>
#include <array>
#include <vector>

#include "deckformat/decode_limits.h"
#include "media/chm_contents.h"
#include "media/jpeg_decode.h"
#include "ui/kit/picture_loader.h"

namespace ovlanta {
namespace {

// ASCII letters and digits only, so a name ends at the first other character: "<h1 class" gives
// "h1", "<!--" gives an empty name.
bool IsNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool ContainsWord(QStringView text, QStringView word) {
    // A case-insensitive substring anywhere in the tag, attribute values included.
    return text.contains(word, Qt::CaseInsensitive);
}

// Whether a tag has a type attribute: "type" then optional blanks and "=".
bool HasTypeAttribute(QStringView tag) {
    // Each occurrence is tested in turn, stepping past it by four. In `type = "text/css"`, the
    // blanks before "=" are skipped and it still counts.
    for (qsizetype at = tag.indexOf(u"type", 0, Qt::CaseInsensitive); at >= 0;
         at = tag.indexOf(u"type", at + 4, Qt::CaseInsensitive)) {
        qsizetype next = at + 4;
        while (next < tag.size() && tag[next].isSpace()) ++next;
        if (next < tag.size() && tag[next] == u'=') return true;
    }
    return false;
}

constexpr std::array<QStringView, 10> kTableTags = {
    u"table", u"tr", u"td", u"th", u"thead", u"tbody", u"tfoot", u"caption", u"col", u"colgroup"};

bool IsTableTag(QStringView name) {
    // Only an exact, case-insensitive name matches, so "tr" does not match "track".
    return std::any_of(kTableTags.begin(), kTableTags.end(),
                       [name](QStringView t) { return name.compare(t, Qt::CaseInsensitive) == 0; });
}

}  // namespace

// One pass over the tags, each looked at once between its "<" and ">":
// a regular expression with look-aheads here backtracked for minutes on a
// page of many unclosed tags.
QString PreparedHelpPage(const QString& html) {
    QString out;
    out.reserve(html.size() + 64);
    int depth = 0;  // tables open, counting the flattened ones
    qsizetype copied = 0;
    qsizetype at = 0;
    while ((at = html.indexOf(u'<', at)) >= 0) {
        const qsizetype close = html.indexOf(u'>', at + 1);
        if (close < 0) break;  // the rest is text
        // The view runs from "<" through ">", so tag[1] is the slash of a closing tag.
        const QStringView tag(html.constData() + at, close + 1 - at);
        const bool closing = tag.size() > 1 && tag[1] == u'/';
        qsizetype nameEnd = closing ? 2 : 1;
        while (nameEnd < tag.size() && IsNameChar(tag[nameEnd])) ++nameEnd;
        const QStringView name = tag.mid(closing ? 2 : 1, nameEnd - (closing ? 2 : 1));

        if (!closing && name.compare(u"link", Qt::CaseInsensitive) == 0 &&
            ContainsWord(tag, u"stylesheet") && !HasTypeAttribute(tag)) {
            // Qt loads a linked style sheet only when the link says
            // type="text/css", which HTML5 pages (the deck's among them) leave out.
            out += QStringView(html).mid(copied, at - copied);
            out += QStringLiteral("<link type=\"text/css\"");
            // Only "<link" is consumed, so the original attributes and ">" follow the inserted
            // text: `<link rel=stylesheet href=a.css>` becomes `<link type="text/css"
            // rel=stylesheet href=a.css>`.
            copied = at + 5;
        } else if (IsTableTag(name)) {
            const bool table = name.compare(u"table", Qt::CaseInsensitive) == 0;
            if (table && !closing) ++depth;
            // Depth is raised before the test and lowered after it, so both tags of the table that
            // crosses the limit are flattened. With the limit at D, a table opened at depth D+1
            // becomes a blank, its </tr> tags become <br>, and its </table> is replaced and then
            // brings depth back to D.
            if (depth > kMaxHelpTableDepth) {
                // Flattened: rows become lines, cells stay apart by a blank.
                const bool rowEnd = closing && name.compare(u"tr", Qt::CaseInsensitive) == 0;
                out += QStringView(html).mid(copied, at - copied);
                out += rowEnd ? QStringLiteral("<br>") : QStringLiteral(" ");
                copied = close + 1;
            }
            // A stray </table> at depth 0 leaves the count at 0, so it never goes negative.
            if (table && closing && depth > 0) --depth;
        }
        at = close + 1;
    }
    // The tail is copied as is, including any text after a "<" that is never closed.
    out += QStringView(html).mid(copied);
    return out;
}

QString HelpPageText(const QString& html) {
    QString out;
    out.reserve(html.size());
    const QStringView text(html);
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        if (c == u'<') {
            const qsizetype close = text.indexOf(u'>', at + 1);
            // An unclosed "<" ends the text, and the rest of the page is dropped.
            if (close < 0) break;
            qsizetype nameEnd = at + 1;
            while (nameEnd < close && IsNameChar(text[nameEnd])) ++nameEnd;
            const QStringView name = text.mid(at + 1, nameEnd - at - 1);
            at = close + 1;
            // The bodies of these are not text a reader sees.
            for (QStringView skipped : {u"script", u"style", u"title"}) {
                if (name.compare(skipped, Qt::CaseInsensitive) != 0) continue;
                const qsizetype end = text.indexOf(QStringLiteral("</") + skipped.toString(), at,
                                                   Qt::CaseInsensitive);
                // The scan jumps to the matching end tag, which is then read as an ordinary tag
                // and becomes a blank. Without an end tag, the rest of the page is dropped.
                at = end < 0 ? text.size() : end;
            }
            // Each tag becomes one blank so words on either side stay apart; simplified() later
            // folds runs of blanks into one.
            out += u' ';
        } else if (c == u'&') {
            // The semicolon is looked for only as far as an entity reaches:
            // looked for to the page's end, a page of stray ampersands took
            // seconds.
            const qsizetype semi =
                text.mid(at + 1, qsizetype{kMaxHtmlEntityName} + 1).indexOf(u';');
            const QString decoded =
                semi >= 0 ? QString::fromStdString(
                                DecodeHtmlEntity(text.mid(at + 1, semi).toString().toStdString()))
                          : QString();
            // An unknown entity or a missing semicolon keeps the ampersand as text, and scanning
            // resumes at the next character.
            if (decoded.isEmpty()) {
                out += c;
                ++at;
            } else {
                out += decoded;
                // Skips "&", the semi characters of the name, and ";": 5 for "&amp;".
                at += semi + 2;
            }
        } else {
            out += c;
            ++at;
        }
    }
    return out.simplified();
}

QString HelpPageTitle(const QString& html) {
    const qsizetype open = html.indexOf(QStringLiteral("<title"), 0, Qt::CaseInsensitive);
    if (open < 0) return {};
    const qsizetype start = html.indexOf(u'>', open);
    const qsizetype end = html.indexOf(QStringLiteral("</title"), open, Qt::CaseInsensitive);
    // An end tag before the opening ">" (or none at all) gives an empty title. The text goes
    // through HelpPageText, so entities are decoded and blanks folded.
    if (start < 0 || end < start) return {};
    return HelpPageText(html.mid(start + 1, end - start - 1));
}

HelpLink ClassifyHelpLink(const QUrl& url, const QString& documentScheme) {
    if (!url.isValid()) return HelpLink::kRefused;
    const QString scheme = url.scheme().toLower();
    // Relative links have no scheme. documentScheme is compared with the lowercased scheme, so it
    // only matches when given in lower case.
    if (scheme.isEmpty() || scheme == documentScheme) return HelpLink::kInside;
    const QString text = url.toString();
    if (text.startsWith(QStringLiteral("ms-its:"), Qt::CaseInsensitive) ||
        text.startsWith(QStringLiteral("mk:@MSITStore:"), Qt::CaseInsensitive))
        return HelpLink::kInside;
    if ((scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
        !url.host().isEmpty())
        return HelpLink::kBrowser;
    // Everything else is refused, for example mailto:, file:, or http without a host.
    return HelpLink::kRefused;
}

QImage HelpPictures::Decode(const std::string& bytes) {
    // Once the page budget is used up, every later picture is refused without being read.
    if (used_ >= kPagePixels) return {};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    QImage image;
    // A JPEG is recognised by its FF D8 start bytes and goes to the deck's decoder; anything else
    // goes to Qt's reader.
    if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        DecodedPicture picture;
        std::string error;
        if (!DecodeJpeg(data, bytes.size(), picture, error, kDeckPictureLimits)) return {};
        // A JPEG's size is known only after decoding, so its share of the budget is checked
        // afterwards; the decode itself is bounded by kDeckPictureLimits.
        if (used_ + std::uint64_t{picture.width} * picture.height > kPagePixels) return {};
        image = ToImage(picture);
    } else {
        QByteArray raw =
            QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&raw);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        // Only these three formats are accepted; any other format Qt could read gives a null
        // image.
        if (format != "png" && format != "gif" && format != "bmp") return {};
        const QSize size = reader.size();  // from the header, nothing decoded yet
        if (size.isEmpty() || size.width() > static_cast<int>(kMaxPictureSide) ||
            size.height() > static_cast<int>(kMaxPictureSide))
            return {};
        const auto pixels = static_cast<std::uint64_t>(size.width()) * size.height();
        if (pixels > kMaxPicturePixels || used_ + pixels > kPagePixels) return {};
        // A header that lies about its size must not make Qt allocate more.
        reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
        image = reader.read();
        // A decoded size that differs from the header's size is refused, so the checks above hold
        // for the real image.
        if (image.size() != size) return {};
    }
    if (image.isNull()) return {};
    // Only pictures that are returned are counted, and the count stays with this object for later
    // calls.
    used_ += static_cast<std::uint64_t>(image.width()) * image.height();
    return image;
}

}  // namespace ovlanta
