/*
 * Turns journal failures into Russian sentences for the user and shows them. FaultText switches
 * over the failure kinds, naming the file in most sentences and adding the failure's detail where
 * it says more. NotAFileKind turns the detail of a NotAFile failure into a word for what the path
 * is. KeepTypedAfterStale pairs the stale-write sentence with the clipboard, and
 * ReportJournalFault puts the sentence in a modal warning through DesktopServices.
 */
#include "ui/journal/journal_faults.h"

#include <QClipboard>
#include <QGuiApplication>

#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/message_box.h"

namespace ovlanta {
namespace {

// Exact detail strings are checked first, then substrings; "out of" comes before "link", so a
// detail containing both is named a link leading outside the journal's folder.
QString NotAFileKind(const std::string& detail) {
    if (detail == "a FIFO") return QStringLiteral("именованный канал");
    if (detail == "a socket") return QStringLiteral("сокет");
    if (detail == "a device") return QStringLiteral("устройство");
    if (detail == "a folder") return QStringLiteral("папка");
    // Any detail not recognised here gets the generic "not a file".
    if (detail.find("out of") != std::string::npos)
        return QStringLiteral("ссылка на файл за пределами папки дневника");
    if (detail.find("link") != std::string::npos) return QStringLiteral("символьная ссылка");
    return QStringLiteral("не файл");
}

}  // namespace

QString FaultText(const journal::Failure& failure) {
    using journal::Fault;
    const QString file = QString::fromStdString(failure.file);
    switch (failure.kind) {
        case Fault::None:
            // No fault means no sentence: an empty string.
            return {};
        case Fault::NoJournal:
            return QStringLiteral("Дневника «%1» ещё нет: в него ничего не сохраняли.").arg(file);
        case Fault::FolderMissing:
            return QStringLiteral("Папки для дневника «%1» нет, и создать её не удалось.")
                .arg(file);
        case Fault::ReadOnly:
            return QStringLiteral(
                       "Дневник «%1» нельзя записать: нет права записи или диск "
                       "только для чтения.")
                .arg(file);
        case Fault::NotAFile:
            return QStringLiteral(
                       "«%1» рядом с дневником — не обычный файл (%2), и дневник не открыт, "
                       "чтобы программа не зависла и ничего не испортила. Уберите его.")
                .arg(file, NotAFileKind(failure.detail));
        case Fault::Stale:
            // This sentence names no file, which lets KeepTypedAfterStale build the failure from
            // its kind alone.
            return QStringLiteral("Запись изменена в другом окне; показан новый текст.");
        case Fault::DiskFull:
            return QStringLiteral("Дневник «%1» не записан: на диске нет места.").arg(file);
        case Fault::Damaged:
            return QStringLiteral(
                       "Файл дневника «%1» повреждён или это не дневник. Программа его "
                       "не меняет; сохраните копию и уберите файл, чтобы начать новый.")
                .arg(file);
        case Fault::IsFolder:
            return QStringLiteral("На месте файла дневника «%1» находится папка.").arg(file);
        case Fault::Locked:
            return QStringLiteral("Дневник «%1» занят другой копией программы; попробуйте ещё раз.")
                .arg(file);
        case Fault::TooNew:
            return QStringLiteral(
                       "Дневник «%1» записан более новой версией программы: его можно "
                       "читать, но не менять.")
                .arg(file);
        case Fault::BadBackup:
            return QStringLiteral(
                       "Резервная копия «%1» не принята: файл повреждён или это не "
                       "резервная копия дневника (%2). Ничего не добавлено.")
                .arg(file, QString::fromStdString(failure.detail));
        case Fault::NewerBackup:
            return QStringLiteral(
                       "Резервная копия «%1» сделана более новой версией программы, и эта "
                       "версия не умеет её читать. Обновите программу. Ничего не добавлено.")
                .arg(file);
        case Fault::DayTaken:
            return QStringLiteral("Карта дня на сегодня уже вытянута.");
        case Fault::Cancelled:
            return QStringLiteral("Действие отменено: дневник «%1» не изменён.").arg(file);
        case Fault::NoEntry:
            return QStringLiteral("В дневнике «%1» нет этой записи.").arg(file);
        case Fault::Invalid:
            return QStringLiteral("Запись не подходит для дневника «%1»: %2.")
                .arg(file, QString::fromStdString(failure.detail));
        case Fault::Io:
            // Io falls through to the shared sentence below, as does any kind not listed in the
            // switch.
            break;
    }
    // The sentence gives the file and the low-level detail.
    return QStringLiteral("Ошибка чтения или записи дневника «%1»: %2.")
        .arg(file, QString::fromStdString(failure.detail));
}

QString KeepTypedAfterStale(const QStringList& typed) {
    // The fields are joined one per line; with nothing typed, the clipboard is left as it was.
    if (!typed.isEmpty()) QGuiApplication::clipboard()->setText(typed.join(QLatin1Char('\n')));
    return FaultText({journal::Fault::Stale, {}, {}}) +
           QStringLiteral(" Набранное — в буфере обмена (Ctrl+V).");
}

void ReportJournalFault(DesktopServices& desktop, QWidget* parent,
                        const journal::Failure& failure) {
    MessageBoxRequest box;
    box.title = kAppTitle;
    box.text = FaultText(failure);
    box.icon = QMessageBox::Warning;
    box.parent = parent;
    // Modal, so the user must dismiss the box before going on in the window.
    box.modal = true;
    box.objectName = QStringLiteral("journalFault");
    desktop.ShowMessage(box);
}

}  // namespace ovlanta
