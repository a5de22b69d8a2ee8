#pragma once
// Opens a help document: with the desktop's CHM application when it takes
// it, else in the program's own viewer, one per document, so a help command
// never does nothing.
#include <string_view>

class QWidget;

namespace ovlanta {

class DesktopServices;

// Opens a deck document such as "Help\help.chm". A document that is missing
// or cannot be read gives no message. The viewers close when owner is
// destroyed.
void OpenHelp(std::string_view deckName, QWidget* owner, DesktopServices& desktop);

}  // namespace ovlanta
