#pragma once
// Opens a help document: with the desktop's CHM application when it has one,
// else in the program's own help window, one window per document.
#include <QString>
#include <functional>
#include <string_view>

class QWidget;

namespace ovlanta {

class HelpWindow;

// Whether the desktop has an application for CHM documents. A hook so
// tests can choose either road; an empty function restores the lookup of
// the desktop's MIME application tables (chm_app_lookup.h).
using ChmAppCheck = std::function<bool()>;
ChmAppCheck SetChmAppCheck(ChmAppCheck check);

// Opens a deck document such as "Help\help.chm". A document that is missing
// or cannot be read gives no message. The help windows close when owner
// is destroyed.
void OpenHelp(std::string_view deckName, QWidget* owner);

// The open help window of the file at path, if any.
HelpWindow* FindHelpWindow(const QString& path);

}  // namespace ovlanta
