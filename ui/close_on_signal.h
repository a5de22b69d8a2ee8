#pragma once
// A session that ends (logout, a service manager, a test harness) sends
// SIGTERM, a closed terminal SIGHUP; the program then closes its main window
// as "Выход" does and ends with exit code 0 instead of dying mid-draw.
class QWidget;

namespace ovlanta {

// Closes window from the event loop when SIGTERM, SIGINT or SIGHUP arrives.
// Call once.
void CloseOnTerminationSignal(QWidget* window);

}  // namespace ovlanta
