// Help pages before Qt lays them out: the style sheet rewrite and the table
// flattening on hand-written HTML, the text search reads, where links lead,
// and the picture caps.
#include "ui/help/help_page.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "deckformat/deck_limits.h"
#include "tools/jpeg_encode.h"
#include "tools/jpeg_scan_bomb.h"

namespace ovlanta {
namespace {

// What linear work may take: the quadratic and backtracking cases these
// bounds catch take minutes, so a sanitized build (several times slower,
// on a loaded machine) gets room without blurring the line.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif

struct PageCase {
    const char* label;
    QString html;
    QString expected;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.label;
}

class PreparedPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PreparedPageTest, RewritesOnlyWhatQtNeeds) {
    EXPECT_EQ(PreparedHelpPage(GetParam().html).toStdString(), GetParam().expected.toStdString());
}

const QString kTyped = QStringLiteral("<link type=\"text/css\"");

INSTANTIATE_TEST_SUITE_P(
    Pages, PreparedPageTest,
    ::testing::Values(
        PageCase{"untyped_style_sheet", "<head><link rel=\"stylesheet\" href=\"s.css\"></head>",
                 "<head>" + kTyped + " rel=\"stylesheet\" href=\"s.css\"></head>"},
        PageCase{"upper_case", "<LINK REL=StyleSheet HREF=s.css>",
                 kTyped + " REL=StyleSheet HREF=s.css>"},
        PageCase{"already_typed", "<link rel=\"stylesheet\" type = \"text/css\" href=\"s.css\">",
                 "<link rel=\"stylesheet\" type = \"text/css\" href=\"s.css\">"},
        // "type" in a value is not an attribute.
        PageCase{"type_only_in_a_name", "<link rel=stylesheet href=\"type.css\">",
                 kTyped + " rel=stylesheet href=\"type.css\">"},
        PageCase{"other_links_kept", "<link rel=\"icon\" href=\"i.png\"><linkage>",
                 "<link rel=\"icon\" href=\"i.png\"><linkage>"},
        PageCase{"unclosed_tag_left_as_text", "<p>a</p><link rel=stylesheet",
                 "<p>a</p><link rel=stylesheet"},
        PageCase{"shallow_tables_kept",
                 "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>",
                 "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>"},
        // Five levels: the fifth is laid out as lines of text in the fourth's cell.
        PageCase{"deep_table_flattened",
                 "<table><tr><td><table><tr><td><table><tr><td><table><tr><td>"
                 "<TABLE border=1><TR><TD>a</TD><td>b</td></TR><tr><th>c</th></tr></TABLE>"
                 "</td></tr></table></td></tr></table></td></tr></table></td></tr></table>",
                 "<table><tr><td><table><tr><td><table><tr><td><table><tr><td>"
                 "   a  b <br>  c <br> "
                 "</td></tr></table></td></tr></table></td></tr></table></td></tr></table>"}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.label); });

// The deepest table Qt is given, counting frames from the document's root.
int TableDepth(QTextFrame* frame) {
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, TableDepth(child) + (qobject_cast<QTextTable*>(child) ? 1 : 0));
    return deepest;
}

TEST(PreparedPage, HostilePagesCostLinearTimeAndKeepTheirText) {
    // Tables 1000 deep, never closed; a page of 4 MB of unclosed link tags;
    // 200,000 link tags that each need the rewrite.
    QString deep;
    for (int i = 0; i < 1000; ++i) deep += QStringLiteral("<table><tr><td>");
    deep += QStringLiteral("innermost");
    QString unclosed = QStringLiteral("<link stylesheet ").repeated(4 << 20 >> 4);
    QString many = QStringLiteral("<link rel=stylesheet>").repeated(200000);

    QElapsedTimer clock;
    clock.start();
    const QString preparedDeep = PreparedHelpPage(deep);
    EXPECT_EQ(PreparedHelpPage(unclosed), unclosed);
    EXPECT_EQ(PreparedHelpPage(many).count(QStringLiteral("type=\"text/css\"")), 200000);
    EXPECT_LT(clock.elapsed(), 2000 * kSlowdown);

    clock.restart();
    QTextDocument document;
    document.setHtml(preparedDeep);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("innermost")));
    EXPECT_EQ(TableDepth(document.rootFrame()), kMaxHelpTableDepth);
    EXPECT_LT(clock.elapsed(), 2000 * kSlowdown);
}

TEST(HelpPageText, EntitiesDecodedOnlyWhenWhole) {
    const struct {
        const char* html;
        const char* text;
    } rows[] = {
        {"a &amp; b &lt;c&gt; &quot;d&quot; &laquo;e&raquo;", "a & b <c> \"d\" «e»"},
        {"&#1058;&#x430;&#X440;&#1086;", "Таро"},
        // No semicolon, or one too far for an entity: the ampersand is text.
        {"&amp b", "&amp b"},
        {"fish & chips; tea", "fish & chips; tea"},
        // Nine characters between ampersand and semicolon are read, ten are not.
        {"&#00000065; &#000000065;", "A &#000000065;"},
        {"&& &amp;&", "&& &&"},
        {"trailing &", "trailing &"},
        {"&#0; &#1114112; &#xZZ;", "&#0; &#1114112; &#xZZ;"},
        {"<p>one</p><script>two</script><title>three</title>four", "one four"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HelpPageText(QString::fromUtf8(row.html)).toStdString(), row.text) << row.html;
}

std::chrono::nanoseconds ThreadCpuTime() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The best of a few runs of HelpPageText on `unit` repeated `times`: CPU
// time of this thread, which two loaded cores stretch far less than the clock.
std::chrono::nanoseconds TextCost(const QString& unit, int times) {
    const QString page = unit.repeated(times);
    auto best = std::chrono::nanoseconds::max();
    const auto start = ThreadCpuTime();
    for (int run = 0; run < 5 && ThreadCpuTime() - start < std::chrono::seconds(3); ++run) {
        const auto before = ThreadCpuTime();
        const qsizetype kept = HelpPageText(page).size();
        best = std::min(best, ThreadCpuTime() - before);
        EXPECT_LE(kept, page.size());
    }
    return best;
}

// Search reads every page through HelpPageText; a page of stray ampersands
// once took seconds because each looked for its semicolon to the page's end.
// Four times the page must cost about four times as much: quadratic work
// costs sixteen. Timed on pages large enough that each run takes
// milliseconds, so the ratio is not noise.
TEST(HelpPageText, CostGrowsLinearlyWithThePage) {
    const struct {
        const char* label;
        QString unit;
    } rows[] = {
        {"stray ampersands", QStringLiteral("&")},
        {"entities without semicolons", QStringLiteral("&amp x ")},
        {"numeric references cut short", QStringLiteral("&#12")},
        {"unclosed script tags", QStringLiteral("<script>a")},
        {"tags and entities", QStringLiteral("<p>a &amp; b</p>")},
    };
    constexpr int kBytes = 64 * 1024;
    for (const auto& row : rows) {
        const int times = kBytes / static_cast<int>(row.unit.size());
        const auto small = TextCost(row.unit, times);
        const auto large = TextCost(row.unit, 4 * times);
        const double ratio =
            double(large.count()) / double(std::max<std::int64_t>(small.count(), 1));
        std::cout << "[ cost     ] " << row.label << ": "
                  << std::chrono::duration_cast<std::chrono::microseconds>(small).count()
                  << " us, 4x: "
                  << std::chrono::duration_cast<std::chrono::microseconds>(large).count()
                  << " us\n";
        EXPECT_LT(ratio, 9.0) << row.label;
        // However the ratio falls, a quarter-megabyte page is quick.
        EXPECT_LT(large, std::chrono::milliseconds(250 * kSlowdown)) << row.label;
    }
}

TEST(HelpLinks, OnlyTheDocumentAndTheWebAreFollowed) {
    const struct {
        const char* url;
        HelpLink expected;
    } rows[] = {
        {"chm:/second.html", HelpLink::kInside},
        {"second.html#part", HelpLink::kInside},
        {"ms-its:help.chm::/a.html", HelpLink::kInside},
        {"mk:@MSITStore:help.chm::/a.html", HelpLink::kInside},
        {"https://ovlanta.org/", HelpLink::kBrowser},
        {"HTTP://ovlanta.org/page", HelpLink::kBrowser},
        {"http:///etc/passwd", HelpLink::kRefused},
        {"file:///etc/passwd", HelpLink::kRefused},
        {"file:///usr/share/applications/x.desktop", HelpLink::kRefused},
        {"javascript:alert(1)", HelpLink::kRefused},
        {"mailto:a@b.c", HelpLink::kRefused},
        {"ftp://ovlanta.org/", HelpLink::kRefused},
        {"smb://host/share", HelpLink::kRefused},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ClassifyHelpLink(QUrl(QString::fromLatin1(row.url)), QStringLiteral("chm")),
                  row.expected)
            << row.url;
}

std::string Encoded(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, format);
    return bytes.toStdString();
}

std::string Png(int width, int height) {
    return Encoded(width, height, "PNG");
}

std::string Jpeg(unsigned width, unsigned height) {
    const std::vector<std::uint8_t> pixels(std::size_t{width} * height * 3, 128);
    const auto bytes = EncodeJpeg(pixels, width, height, JpegColor::Rgb);
    return std::string(bytes.begin(), bytes.end());
}

TEST(HelpPictures, CardPictureCapsAndAPageBudget) {
    HelpPictures pictures;
    EXPECT_EQ(pictures.Decode(Png(24, 16)).size(), QSize(24, 16));
    EXPECT_EQ(pictures.Decode(Jpeg(150, 272)).size(), QSize(150, 272));

    // Over the card pictures' caps: refused, whatever the format.
    EXPECT_TRUE(pictures.Decode(Png(1100, 1000)).isNull());
    EXPECT_TRUE(pictures.Decode(Png(1, 9000)).isNull());
    EXPECT_TRUE(pictures.Decode(Jpeg(1100, 1000)).isNull());
    const auto bomb = JpegScanBomb(64, 64, 1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(pictures.Decode(std::string(bomb.begin(), bomb.end())).isNull());
    EXPECT_LT(clock.elapsed(), 1000 * kSlowdown);
    // Formats outside the list, and bytes that are no picture.
    EXPECT_TRUE(pictures.Decode("<svg xmlns=\"http://www.w3.org/2000/svg\"/>").isNull());
    EXPECT_TRUE(pictures.Decode("not a picture").isNull());
    EXPECT_TRUE(pictures.Decode(Png(24, 16).substr(0, 40)).isNull());

    // Four pictures at the cap fill the page's budget; a new page starts afresh.
    pictures.StartPage();
    const std::string full = Encoded(600, 1088, "BMP");
    static_assert(std::uint64_t{600} * 1088 == kMaxPicturePixels);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(pictures.Decode(full).isNull()) << i;
    EXPECT_TRUE(pictures.Decode(full).isNull());
    EXPECT_TRUE(pictures.Decode(Png(2, 2)).isNull());
    pictures.StartPage();
    EXPECT_FALSE(pictures.Decode(full).isNull());
}

}  // namespace
}  // namespace ovlanta
