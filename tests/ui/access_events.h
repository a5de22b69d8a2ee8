#pragma once
// What a screen reader hears: the platform's accessibility switched on, as
// AT-SPI does when a screen reader starts, and every event Qt then sends it.
#include <QAccessible>
#include <QObject>
#include <QString>
#include <vector>

class QPlatformAccessibility;

namespace ovlanta::test {

struct SeenEvent {
    QObject* object;  // to compare only: it may be gone since
    QString name;     // its object name when the event came
    QAccessible::Event type;
    // The inserted text of a text event; the name of what gained the focus
    // or was renamed (an item of a view, where the event names one); the
    // new description.
    QString text;
    int child = -1;  // the item of a view the event is on, or -1
};

// Records the events from construction until destroyed; one at a time.
class EventCapture {
  public:
    EventCapture();
    ~EventCapture();
    EventCapture(const EventCapture&) = delete;
    EventCapture& operator=(const EventCapture&) = delete;
    bool Listening() const;
    std::vector<SeenEvent> events;

  private:
    QPlatformAccessibility* platform_;
};

// One line per event, for a failure's message.
QString Describe(const std::vector<SeenEvent>& events);

}  // namespace ovlanta::test
