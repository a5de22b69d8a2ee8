#pragma once
// The program's Alt letters (mnemonics) are Russian. Qt matches the character
// a key types, so with a US layout Alt and the key of «П» types Alt+G and the
// Russian letter never fires. As Russian desktop programs do, the key of a
// Russian letter works in either layout: the ЙЦУКЕН layout over QWERTY.
#include <QChar>

namespace ovlanta {

// The Russian letter (lower case) on the key that types Qt key latinKey in
// the US layout (Qt::Key_G: п), or a null QChar for a key without one.
QChar RussianLetterOnKey(int latinKey);

// From now on, in every window of the application: Alt with the key of a
// Russian letter does what Alt and the letter do (opens a menu, runs a
// button, goes to a label's field), and in an open menu or the menu bar the
// key alone picks the item of its Russian letter; a Latin letter that
// something answers to itself keeps it. Once per application; called again,
// it does nothing.
void LetRussianLettersWorkInAnyLayout();

}  // namespace ovlanta
