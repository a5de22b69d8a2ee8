// A help page on arbitrary bytes, the way the help window takes it: decoded
// as the page's charset says, rewritten for Qt's rich-text engine, read for
// search, and the same bytes offered as a picture of the page and as a link.
// Freezes show as libFuzzer timeouts; the checks below are the promises the
// window relies on, each checked by counting on the output, not by asking
// the code that made it.
#include <QImage>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "deckformat/deck_limits.h"
#include "media/chm_contents.h"
#include "ui/help/help_page.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_help_page: %s\n", what);
    std::abort();
}

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The deepest nesting of <table> elements in a page, as a browser would count
// opening and closing table tags (unclosed ones stay open).
int TableDepth(const QString& html) {
    int depth = 0, deepest = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const qsizetype close = html.indexOf(u'>', at + 1);
        if (close < 0) break;
        const bool closing = at + 1 < html.size() && html[at + 1] == u'/';
        const qsizetype start = at + (closing ? 2 : 1);
        qsizetype end = start;
        while (end < close &&
               (IsAsciiLetter(html[end]) || (html[end] >= u'0' && html[end] <= u'9')))
            ++end;
        if (QStringView(html).mid(start, end - start).compare(u"table", Qt::CaseInsensitive) == 0) {
            if (!closing) deepest = std::max(deepest, ++depth);
            if (closing && depth > 0) --depth;
        }
        at = close;
    }
    return deepest;
}

void CheckPage(const std::string& bytes) {
    const QString html = QString::fromStdString(ovlanta::HelpTextToUtf8(bytes));
    const QString prepared = ovlanta::PreparedHelpPage(html);
    if (TableDepth(prepared) > ovlanta::kMaxHelpTableDepth) Fail("tables nested past the cap");
    // Each tag grows by at most a type attribute; the page cannot grow
    // beyond a few times its size.
    if (prepared.size() > 4 * html.size() + 64) Fail("prepared page grew out of bounds");
    const QString text = ovlanta::HelpPageText(html);
    if (text.size() > html.size()) Fail("page text longer than the page");
    if (ovlanta::HelpPageTitle(html).size() > html.size()) Fail("title longer than the page");
}

void CheckPictures(const std::string& bytes) {
    ovlanta::HelpPictures pictures;
    pictures.StartPage();
    std::uint64_t total = 0;
    // The same picture three times over: the page's budget must hold.
    for (int i = 0; i < 3; ++i) {
        const QImage image = pictures.Decode(bytes);
        if (image.isNull()) continue;
        const auto w = static_cast<std::uint64_t>(image.width());
        const auto h = static_cast<std::uint64_t>(image.height());
        if (w > ovlanta::kMaxPictureSide || h > ovlanta::kMaxPictureSide ||
            w * h > ovlanta::kMaxPicturePixels)
            Fail("picture past the card pictures' caps");
        total += w * h;
    }
    if (total > ovlanta::HelpPictures::kPagePixels) Fail("pictures past the page's budget");
}

void CheckLink(const std::string& bytes) {
    const std::string first = bytes.substr(0, std::min(bytes.find('\n'), std::size_t{2048}));
    const QUrl url(QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())));
    const QString scheme = url.scheme().toLower();
    switch (ovlanta::ClassifyHelpLink(url, QStringLiteral("chm"))) {
        case ovlanta::HelpLink::kBrowser:
            if (scheme != u"http" && scheme != u"https") Fail("a non-web link goes to the browser");
            if (url.host().isEmpty()) Fail("a web link without a host goes to the browser");
            break;
        case ovlanta::HelpLink::kInside:
            // Nothing that names a place outside the document stays inside.
            for (const char* outside : {"file", "javascript", "http", "https", "data", "mailto"})
                if (scheme == QLatin1String(outside)) Fail("an outside link is followed inside");
            break;
        case ovlanta::HelpLink::kRefused:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckPage(bytes);
    CheckPictures(bytes);
    CheckLink(bytes);
    return 0;
}
