/*
 * Switches the platform's accessibility on and installs a Qt update handler that appends each
 * event, with its object's name and any text, to the live capture's vector through a file-level
 * pointer; the destructor undoes both, and Describe prints the events.
 */
#include "tests/ui/access_events.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace ovlanta::test {
namespace {

// Points at the live capture's events; null otherwise, and RecordEvent then drops every event.
std::vector<SeenEvent>* g_events = nullptr;

void RecordEvent(QAccessibleEvent* event) {
    if (!g_events) return;
    QObject* object = event->object();
    SeenEvent seen{object,
                   object ? object->objectName() : QStringLiteral("?"),
                   event->type(),
                   {},
                   event->child()};
    QAccessibleInterface* iface = event->accessibleInterface();
    // Text events carry the inserted text; name, focus and description events read it from the
    // interface, which can be null.
    switch (event->type()) {
        case QAccessible::TextInserted:
            seen.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
            break;
        case QAccessible::TextUpdated:
            seen.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
            break;
        case QAccessible::NameChanged:
        case QAccessible::Focus:
            if (iface) seen.text = iface->text(QAccessible::Name);
            break;
        case QAccessible::DescriptionChanged:
            if (iface) seen.text = iface->text(QAccessible::Description);
            break;
        default:
            break;
    }
    g_events->push_back(seen);
}

}  // namespace

EventCapture::EventCapture()
    : platform_(QGuiApplicationPrivate::platformIntegration()->accessibility()) {
    // Without platform accessibility nothing is installed, and Listening reports false.
    if (!platform_) return;
    platform_->setActive(true);
    g_events = &events;
    QAccessible::installUpdateHandler(RecordEvent);
}

EventCapture::~EventCapture() {
    QAccessible::installUpdateHandler(nullptr);
    g_events = nullptr;
    if (platform_) platform_->setActive(false);
}

bool EventCapture::Listening() const {
    return platform_ && QAccessible::isActive();
}

QString Describe(const std::vector<SeenEvent>& events) {
    QString all;
    for (const SeenEvent& e : events)
        all += QStringLiteral("%1 %2 \"%3\"\n")
                   .arg(e.name)
                   .arg(int(e.type), 0, 16)
                   .arg(e.text.left(40));
    return all;
}

}  // namespace ovlanta::test
