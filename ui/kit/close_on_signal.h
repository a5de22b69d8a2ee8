#pragma once
// A session that ends (logout, a service manager, a test harness) sends
// SIGTERM, a closed terminal SIGHUP; the program then ends its window without
// a question and exits with code 0 instead of dying mid-draw.
#include <functional>

class QObject;
class QWidget;

namespace ovlanta {

// Runs end from the event loop (never inside the signal handler, so never in
// the middle of a save) when SIGTERM, SIGINT or SIGHUP arrives; end runs as
// long as context lives. Call once.
void OnTerminationSignal(QObject* context, std::function<void()> end);
// The same with end closing window.
void CloseOnTerminationSignal(QWidget* window);

}  // namespace ovlanta
