// dualclock-qt: what dualclock hands on because it needs Qt (the dialog, the saver on
// another of Qt's platforms, a host's caption that needs Unicode's rules). Its name on
// the command line is dualclock's path, whose lock and settings it takes.
#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "app/entry.h"
#include "artwork/artwork_loader.h"
#include "core/executable_path.h"
#include "core/hauptwin.h"
#include "core/settings_file.h"
#include "posix/shutdown_watchdog.h"
#include "qt/qt_presentation.h"
#include "qt/screenconfig.h"
#include "qt/termination_notifier.h"

namespace {

// What the toolkit notices about the environment that costs this program nothing; said,
// it would add lines to the one a problem gets.
bool Noise(QtMsgType type, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return true;
  return type == QtWarningMsg &&
         (message.startsWith(QLatin1String("QStandardPaths: ")) ||
          message == QLatin1String("This plugin does not support grabbing the keyboard"));
}

// Qt ends the process on a fatal error; the lock file goes first.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (Noise(type, message)) return;
  Report(message.toStdString());
  if (type == QtFatalMsg) {
    ReleaseRunLock();
    std::_Exit(1);
  }
}

int RunQtSaver(const std::string& settingsFile, int& argc, char** argv) {
  QApplication app(argc, argv);
  DisarmStartDeadline();
  app.setApplicationDisplayName(QString());
  QtPresentation screen;
  THauptwin window(screen, ReadSettingsFile(settingsFile), LoadArtworkFor);
  TerminationNotifier termination(&app);
  QObject::connect(&termination, &TerminationNotifier::terminationRequested, &screen,
                   [&screen] { screen.Close(); });
  ArmShutdownWatchdogOnClose(&screen);
  screen.Show();
  const int status = app.exec();
  ArmShutdownWatchdog();  // the toolkit's own shutdown follows, and may stall
  return status;
}

int RunWindow(Request::Action action, const std::string& settingsFile, int& argc, char** argv) {
  if (action == Request::Action::Saver) return RunQtSaver(settingsFile, argc, argv);
  QApplication app(argc, argv);
  DisarmStartDeadline();
  app.setApplicationDisplayName(QString());
  auto window = std::make_unique<Tscreenconfig>(settingsFile);
  TerminationNotifier termination(&app);
  QObject::connect(&termination, &TerminationNotifier::terminationRequested, window.get(),
                   [&window] { window->close(); });
  ArmShutdownWatchdogOnClose(window.get());
  window->show();
  const int status = app.exec();
  ArmShutdownWatchdog();  // the toolkit's own shutdown follows, and may stall
  return status;
}

// dualclock's path, as dualclock passes it.
std::string FrontProgram(const char* argv0) {
  return argv0 != nullptr && argv0[0] == '/' ? std::string(argv0) : ExecutablePath(argv0);
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(OnQtMessage);
  const int status = RunEntry(argc, argv, EntryRoom{nullptr, &RunWindow, &FrontProgram});
  qInstallMessageHandler(nullptr);
  return status;
}
