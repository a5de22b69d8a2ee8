#pragma once
// The program's own names and addresses, kept in one place.
#include <QString>

namespace ovlanta {

// The application title: taskbar text, window captions and error report titles.
inline const QString kAppTitle = QStringLiteral("Ovlanta \u2013 (22) 00.1");

// Who made the program and for whom (the About window).
inline const QString kDeveloperName = QStringLiteral("командой Ovlanta");
inline const QString kDeveloperLink = QStringLiteral("Команда Ovlanta, 2008");
inline const QString kDeveloperUrl = QStringLiteral("https://ovlanta.org/");
inline const QString kCustomerName = QStringLiteral("сообщества любителей Таро");
inline const QString kCustomerLink = QStringLiteral("Таро-клуб");
inline const QString kCustomerUrl = QStringLiteral("https://ovlanta.org/taro-club/");

}  // namespace ovlanta
