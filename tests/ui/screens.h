#pragma once
// The screens of the offscreen platform, set by a test as a desktop's
// monitors would be plugged in or out.
#include <QRect>
#include <QString>
#include <vector>

class QScreen;

namespace ovlanta::test {

struct TestScreen {
    QString name;
    QRect geometry;  // in the monitor's own pixels, before any scaling
};

// The laptop's screen the windows must fit on (at 125 %: 1093 x 614), and a
// larger monitor to its right.
inline const TestScreen kLaptop{QStringLiteral("laptop"), QRect(0, 0, 1366, 768)};
inline const TestScreen kMonitor{QStringLiteral("monitor"), QRect(1366, 0, 1920, 1080)};

// Replaces the platform's screens with these, the first one primary. False
// on a platform other than offscreen, whose screens a test cannot change.
bool SetScreens(const std::vector<TestScreen>& screens);

// The screen of that name, or null.
QScreen* ScreenNamed(const QString& name);

}  // namespace ovlanta::test
