#pragma once
// What a help page may do before Qt's rich-text engine sees it. A help
// document comes with the deck, so a page is treated like any other deck
// file: bounded work per byte, bounded pictures, and no way out of the
// document except a web address handed to the desktop's browser.
#include <QImage>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <string>

#include "deckformat/deck_limits.h"

namespace ovlanta {

// Tables nested deeper than this are laid out flat: Qt's layout time about
// doubles with each level (20 levels take seconds, 22 most of a minute),
// and help pages need two or three.
inline constexpr int kMaxHelpTableDepth = 4;

// The page as Qt should lay it out: style sheet links typed so Qt loads
// them, tables beyond kMaxHelpTableDepth flattened. Linear in the page's size.
QString PreparedHelpPage(const QString& html);

// The readable text of a page, for search: tags dropped, the bodies of
// script and style skipped, the common entities decoded. Linear.
QString HelpPageText(const QString& html);
// The page's title, its blanks collapsed; empty when it has none.
QString HelpPageTitle(const QString& html);

// Where a link clicked in a help page leads.
enum class HelpLink {
    kInside,   // a page of the same document: shown in the help window
    kBrowser,  // an http or https address: handed to the desktop's browser
    kRefused,  // anything else (file:, javascript:, a launcher, mail): not followed
};
HelpLink ClassifyHelpLink(const QUrl& url, const QString& documentScheme);

// Decodes the pictures of one page under the card pictures' caps: JPEG
// through the deck's decoder (size and scan limits), PNG, GIF and BMP
// through Qt's readers after their header shows a size within the same
// limits. The page as a whole gets kPagePixels; beyond it, pictures are not
// decoded. Other formats are refused.
class HelpPictures {
  public:
    // Four pictures at the card pictures' cap.
    static constexpr std::uint64_t kPagePixels = 4 * kMaxPicturePixels;

    void StartPage() { used_ = 0; }
    // Null when refused or when the page's budget is spent.
    QImage Decode(const std::string& bytes);

  private:
    std::uint64_t used_ = 0;
};

}  // namespace ovlanta
