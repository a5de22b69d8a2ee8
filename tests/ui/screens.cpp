/*
 * Lets a test reconfigure the screens of Qt's offscreen platform. SetScreens turns each TestScreen
 * into one JSON screen entry, fixed at 96 dpi and a device pixel ratio of 1. It hands the whole
 * list to the platform's "setConfiguration" hook, then checks the outcome through ScreenNamed.
 * ScreenNamed is a plain linear search of QGuiApplication::screens() by name.
 */
#include "tests/ui/screens.h"

#include <qpa/qplatformnativeinterface.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>

namespace ovlanta::test {

bool SetScreens(const std::vector<TestScreen>& screens) {
    // Only the offscreen platform offers this hook, so any other platform returns false before
    // anything is changed.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // The offscreen platform's own hook for tests: the whole configuration at once.
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto* set = reinterpret_cast<SetConfiguration>(
        native ? native->nativeResourceForIntegration("setConfiguration") : nullptr);
    // A null native interface or a missing resource also returns false, and the screens stay as
    // they were.
    if (!set) return false;
    QJsonArray list;
    for (const TestScreen& s : screens)
        list.append(QJsonObject{{"name", s.name},
                                {"x", s.geometry.x()},
                                {"y", s.geometry.y()},
                                {"width", s.geometry.width()},
                                {"height", s.geometry.height()},
                                {"logicalDpi", 96},
                                {"logicalBaseDpi", 96},
                                {"dpr", 1.0}});
    set(QJsonObject{{"screens", list}}, native);
    // Lets the events queued by the reconfiguration be handled before the screens are counted and
    // looked up.
    QCoreApplication::processEvents();
    // The call succeeds only if both the screen count and every requested name match what the
    // platform now reports.
    if (QGuiApplication::screens().size() != static_cast<qsizetype>(screens.size())) return false;
    for (const TestScreen& s : screens)
        if (!ScreenNamed(s.name)) return false;
    return true;
}

QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

}  // namespace ovlanta::test
