/*
 * Connects the process's termination descriptor to the Qt event loop, and watches windows as they
 * close so the shutdown watchdog is armed.
 */
#include "qt/termination_notifier.h"

#include <QEvent>
#include <QSocketNotifier>

#include "posix/shutdown_watchdog.h"
#include "posix/termination.h"

TerminationNotifier::TerminationNotifier(QObject* parent)
    : QObject(parent),
      notifier_(new QSocketNotifier(TerminationFd(), QSocketNotifier::Read, this)) {
  // With no descriptor, a negative one, the notifier stays off.
  notifier_->setEnabled(TerminationFd() >= 0);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    // Drained before the signal goes out, so data left readable does not activate the notifier
    // again for the same request.
    DrainTerminationFd();
    emit terminationRequested();
  });
}

namespace {

class CloseWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A window the window system hides (minimised, unmapped) is not ending.
    if (event->type() == QEvent::Close ||
        (event->type() == QEvent::Hide && !event->spontaneous())) {
      ArmShutdownWatchdog();
    }
    // The event is passed on, not consumed: the window still closes or hides as usual.
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void ArmShutdownWatchdogOnClose(QObject* window) {
  // The watcher is the window's child, so it lives and goes with the window.
  window->installEventFilter(new CloseWatcher(window));
}
