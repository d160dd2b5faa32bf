#pragma once

#include <QObject>

class QSocketNotifier;

// Delivers a termination request on the event loop.
class TerminationNotifier : public QObject {
  Q_OBJECT

 public:
  explicit TerminationNotifier(QObject* parent);

 signals:
  void terminationRequested();

 private:
  QSocketNotifier* notifier_;
};

// Arms the shutdown watchdog when `window` closes or is hidden by the program: a dialog's
// accept and reject hide it without a close event.
void ArmShutdownWatchdogOnClose(QObject* window);
