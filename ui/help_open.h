#pragma once
// Opens a help document: with the desktop's CHM application when it takes
// it, else in the program's own help window, one window per document, so a
// help command never does nothing.
#include <QString>
#include <string_view>

class QWidget;

namespace ovlanta {

class DesktopServices;
class HelpWindow;

// Opens a deck document such as "Help\help.chm". A document that is missing
// or cannot be read gives no message. The help windows close when owner
// is destroyed.
void OpenHelp(std::string_view deckName, QWidget* owner, DesktopServices& desktop);

// The open help window of the file at path, if any.
HelpWindow* FindHelpWindow(const QString& path);

}  // namespace ovlanta
