#pragma once
// Hands documents and web addresses to the desktop. The opener is a hook so
// tests can see what was asked for without launching a viewer.
#include <QUrl>
#include <functional>
#include <string_view>

namespace ovlanta {

using UrlOpener = std::function<void(const QUrl&)>;

// Replaces the opener; returns the previous one. An empty function restores
// the desktop's (QDesktopServices::openUrl).
UrlOpener SetUrlOpener(UrlOpener opener);

// Asks for the address to be opened; the result is not looked at.
void OpenUrl(const QUrl& url);

// Opens a deck document such as "Help\help.chm" from the working directory.
void OpenDocument(std::string_view deckName);

// The address OpenDocument asks for.
QUrl DocumentUrl(std::string_view deckName);

}  // namespace ovlanta
