#pragma once
// Every failure of the journal in the user's words: one place for all of them.
#include <QString>
#include <QStringList>

#include "journal/journal.h"

class QWidget;

namespace ovlanta {

class DesktopServices;

// A Russian sentence naming the file and the reason.
QString FaultText(const journal::Failure& failure);

// After a write refused for an older text: what the user typed (each field
// on its own line) goes to the clipboard; returns the words that say so.
QString KeepTypedAfterStale(const QStringList& typed);

// Shows it in a box above parent; the window stays as it was.
void ReportJournalFault(DesktopServices& desktop, QWidget* parent, const journal::Failure& failure);

}  // namespace ovlanta
