#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP must end the program in an orderly way (lock file removed,
// exit code 0) instead of killing it: screen-saver hosts stop a saver with SIGTERM.
void InstallTerminationHandlers();
bool TerminationRequested();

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
