#pragma once
// The big journal of the journal benchmarks, with photos, made once and kept
// in a folder of its own, since a hundred thousand entries take minutes to
// make. Photos are a few files made here of the sizes phones and cameras
// write (a quarter to two megabytes), one of them turned by its Exif
// orientation as a phone's is, added through the window's own reading of a
// photo file.
#include <QString>
#include <QStringList>

namespace ovlanta::bench {

struct JournalCache {
    QString dataHome;    // for XDG_DATA_HOME
    QString journal;     // dataHome/ovlanta/journal.sqlite
    QStringList photos;  // the photo files, in dataHome
    QString photoEntry;  // a question the newest entry, which has photos, is found by
};

// The journal in folder with `entries` entries and `photos` photos, two to
// an entry spread evenly from the newest down: reused when the folder holds
// one made with the same numbers, made afresh otherwise. Prints what it
// does; the folder is empty on failure.
JournalCache MakeJournalCache(const QString& folder, int entries, int photos);

}  // namespace ovlanta::bench
