#pragma once
// Compiles the help documents with chmcmd and strips the build time from
// the result, so the same sources always give the same bytes.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace ovlanta::deck {

// Files made by the generator that a document carries beside its sources:
// the name inside the document, and the file to copy.
using ChmExtraFiles = QList<QPair<QString, QString>>;

// Compiles sourceDir/<name>/<name>.hhp in a scratch copy and writes
// outPath. False with the reason (chmcmd's output included) in error.
bool BuildChm(const QString& sourceDir, const QString& name, const QString& outPath, QString& error,
              const ChmExtraFiles& extra = {});

// Zeroes the two build-time fields chmcmd writes (the ITSF header and the
// #SYSTEM timestamp record). False when the file is not laid out as expected.
bool ClearChmTimestamps(QByteArray& chm, QString& error);

}  // namespace ovlanta::deck
