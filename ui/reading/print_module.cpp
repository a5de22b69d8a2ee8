#include "ui/reading/print_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QStringList>

// Where the install puts the module: relative to the program's folder, so a
// tree installed under any prefix finds it, and as the prefix the build was
// configured for.
#ifndef OVLANTA_PRINT_MODULE_FROM_BINDIR
#define OVLANTA_PRINT_MODULE_FROM_BINDIR "../lib/ovlanta"
#endif
#ifndef OVLANTA_PRINT_MODULE_DIR
#define OVLANTA_PRINT_MODULE_DIR "/usr/lib/ovlanta"
#endif

namespace ovlanta {
namespace {

const QString kModuleName = QStringLiteral("ovlanta-print.so");

QString& ChosenModule() {
    static QString path;
    return path;
}

// Beside the program (the build tree), then the installed places.
QStringList Candidates() {
    if (!ChosenModule().isEmpty()) return {ChosenModule()};
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList paths{
        programDir + QLatin1Char('/') + kModuleName,
        QDir::cleanPath(programDir + QStringLiteral("/" OVLANTA_PRINT_MODULE_FROM_BINDIR "/") +
                        kModuleName),
        QStringLiteral(OVLANTA_PRINT_MODULE_DIR "/") + kModuleName,
    };
    paths.removeDuplicates();
    return paths;
}

QString Quoted(const QStringList& paths) {
    QStringList quoted;
    for (const QString& path : paths) quoted << QStringLiteral("«%1»").arg(path);
    return quoted.join(QStringLiteral(", "));
}

}  // namespace

void UsePrintModule(const QString& path) {
    ChosenModule() = path;
}

PrintModule LoadPrintModule() {
    // Never unloaded: Qt keeps the printing code's types registered.
    static QHash<QString, MakePrintPreview> loaded;
    const QStringList paths = Candidates();
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile()) continue;
        if (const MakePrintPreview make = loaded.value(path)) return {make, {}};
        QLibrary library(path);
        if (!library.load()) {
            return {nullptr, QStringLiteral("модуль печати «%1» не загружается (%2)")
                                 .arg(path, library.errorString())};
        }
        const auto make =
            reinterpret_cast<MakePrintPreview>(library.resolve(kMakePrintPreviewName));
        if (!make) {
            return {nullptr,
                    QStringLiteral("модуль печати «%1» не той версии, что программа").arg(path)};
        }
        loaded.insert(path, make);
        return {make, {}};
    }
    return {
        nullptr,
        QStringLiteral("модуль печати %1 не найден (искали %2)").arg(kModuleName, Quoted(paths))};
}

}  // namespace ovlanta
