#include "app/saver_run.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/host_settings.h"
#include "core/hauptwin.h"
#include "core/mode.h"
#include "core/settings_file.h"
#include "posix/shutdown_watchdog.h"
#include "posix/termination.h"
#include "qt/qt_presentation.h"
#include "qt/termination_notifier.h"
#include "wayland/wayland_presentation.h"
#include "x11/x11_presentation.h"

namespace {

// Qt only draws the picture and its text here: its offscreen platform opens no display
// connection and starts no thread of its own. The presentation's own loop runs the saver;
// `server` names what it talks to when that goes away.
template <typename Screen>
int RunOwnLoop(Screen& screen, SettingsRecord settings, int& argc, char** argv,
               const char* server) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  THauptwin window(screen, std::move(settings));
  screen.Show();
  if (TerminationRequested()) return 0;
  const int status = screen.Run(TerminationFd());
  if (status != 0) std::fprintf(stderr, "dualclock: the connection to %s was lost\n", server);
  return status;
}

int RunOnX11(X11Presentation& screen, SettingsRecord settings, int& argc, char** argv) {
  return RunOwnLoop(screen, std::move(settings), argc, argv, "the X server");
}

}  // namespace

int RunSaver(const std::string& settingsFile, int& argc, char** argv) {
  if (WaylandPresentation::Wanted(std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
    std::string error;
    if (std::unique_ptr<WaylandPresentation> screen = WaylandPresentation::Connect(&error)) {
      DisarmStartDeadline();
      return RunOwnLoop(*screen, ReadSettingsFile(settingsFile), argc, argv,
                        "the Wayland compositor");
    }
    // Qt tries on its own, and says why when it cannot either.
  }
  if (SelectDisplay(std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM")) ==
      DisplayKind::X11) {
    std::string error;
    X11Presentation::Failure failure = X11Presentation::Failure::NoServer;
    if (std::unique_ptr<X11Presentation> screen =
            X11Presentation::Connect(std::nullopt, &error, &failure)) {
      DisarmStartDeadline();
      return RunOnX11(*screen, ReadSettingsFile(settingsFile), argc, argv);
    }
    // Qt would only paint such a screen black.
    if (failure == X11Presentation::Failure::Unusable) {
      std::fprintf(stderr, "dualclock: %s\n", error.c_str());
      return 1;
    }
    // Qt tries on its own, and says why when it cannot either.
  }
  QApplication app(argc, argv);
  DisarmStartDeadline();
  app.setApplicationDisplayName(QString());
  QtPresentation screen;
  THauptwin window(screen, ReadSettingsFile(settingsFile));
  TerminationNotifier termination(&app);
  QObject::connect(&termination, &TerminationNotifier::terminationRequested, &screen,
                   [&screen] { screen.Close(); });
  ArmShutdownWatchdogOnClose(&screen);
  screen.Show();
  const int status = app.exec();
  ArmShutdownWatchdog();  // the toolkit's own shutdown follows, and may stall
  return status;
}

int RunHosted(const std::string& settingsFile, const HostSettings& host, std::uint32_t window,
              int& argc, char** argv) {
  std::string error;
  std::unique_ptr<X11Presentation> screen =
      X11Presentation::Connect(X11Presentation::Host{window}, &error);
  if (!screen) {
    std::fprintf(stderr, "dualclock: %s\n", error.c_str());
    return 1;
  }
  DisarmStartDeadline();
  int replaced = 0;
  SettingsRecord settings = WithHostSettings(ReadSettingsFile(settingsFile), host, &replaced);
  if (replaced > 0) {
    std::fprintf(stderr,
                 "dualclock: --caption: %d character(s) outside Windows-1252 drawn without "
                 "accents or as ?\n",
                 replaced);
  }
  return RunOnX11(*screen, std::move(settings), argc, argv);
}
