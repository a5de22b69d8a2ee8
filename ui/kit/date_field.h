#pragma once
// A date field worked from the keyboard alone: the date typed as it is
// shown, and its calendar opened by a key as a list's is.
class QDateTimeEdit;

namespace ovlanta {

// For as long as field lives:
// - Qt moves on to the next part of a date by itself once a part is full,
//   so "01.02.2024" typed in full would skip the month at the first dot and
//   end in the year; a separator typed right after such a move is taken as
//   that move.
// - F4 or Alt+Down opens the calendar (a field with one), which takes the
//   arrows, Page Up and Page Down, Enter and Escape.
void OpenDateFieldToKeys(QDateTimeEdit* field);

}  // namespace ovlanta
