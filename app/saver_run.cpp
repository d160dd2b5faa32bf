/*
 * Runs the saver on its display: Wayland when WaylandPresentation::Wanted says so, else X11 with
 * the connection the display check kept. Both paths build a THauptwin over the presentation and
 * run its loop with the termination descriptor. RunHosted draws into a host's X window, with the
 * host's switches laid over the settings file, and says how many caption characters changed. The
 * start deadline is disarmed only once a connection exists.
 */
#include "app/saver_run.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/display.h"
#include "app/host_settings.h"
#include "artwork/artwork_loader.h"
#include "core/hauptwin.h"
#include "core/settings_file.h"
#include "posix/own_links.h"
#include "posix/shutdown_watchdog.h"
#include "posix/termination.h"
#include "wayland/wayland_presentation.h"
#include "x11/x11_presentation.h"

namespace {

// The presentation's own loop runs the saver; `server` names what it talks to when that
// goes away.
int RunOwnLoop(Presentation& screen, const std::function<int(int)>& run, SettingsRecord settings,
               const char* server) {
  // The window is made before Show and lives until the loop returns.
  THauptwin window(screen, std::move(settings), LoadArtworkFor);
  screen.Show();
  // A signal that arrived during setup ends the run with status 0 before the loop starts.
  if (TerminationRequested()) return 0;
  // The loop gets the termination descriptor; any nonzero status is reported as a lost server.
  const int status = run(TerminationFd());
  if (status != 0) std::fprintf(stderr, "dualclock: the connection to %s was lost\n", server);
  return status;
}

int RunOnX11(X11Presentation& screen, SettingsRecord settings) {
  return RunOwnLoop(
      screen, [&screen](int fd) { return screen.Run(fd); }, std::move(settings), "the X server");
}

}  // namespace

int RunSaver(const std::string& settingsFile) {
  std::string error;
  if (WaylandPresentation::Wanted(std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
    // The X connection the check may have kept is closed here, as nothing on this path takes it.
    DropCheckedX();
    std::unique_ptr<WaylandPresentation> screen = WaylandPresentation::Connect(&error);
    if (!screen) {
      std::fprintf(stderr, "dualclock: %s\n", error.c_str());
      return 1;
    }
    // Disarmed only after connecting, so a stalled connection still ends on the deadline.
    DisarmStartDeadline();
    return RunOwnLoop(
        *screen, [&screen](int fd) { return screen->Run(fd); }, ReadSettingsFile(settingsFile),
        "the Wayland compositor");
  }
  X11Presentation::Failure failure = X11Presentation::Failure::NoServer;
  // The display check's connection, where it kept one: a second connection would cost the
  // server's setup again.
  const CheckedX checked = TakeCheckedX();
  std::unique_ptr<X11Presentation> screen =
      X11Presentation::Connect(std::nullopt, &error, &failure, checked.connection, checked.screen);
  if (!screen) {
    std::fprintf(stderr, "dualclock: %s\n", error.c_str());
    return 1;
  }
  DisarmStartDeadline();
  return RunOnX11(*screen, ReadSettingsFile(settingsFile));
}

// Hosted runs without a base path pass an empty name, and nothing is said.
void SayWhenTheSettingsAreNotOurs(const std::string& settingsFile) {
  if (settingsFile.empty()) return;
  const OwnPath own = FollowOwnLinks(settingsFile);
  // A refusal is only reported; the run goes on.
  if (!own.refusal.empty()) {
    std::fprintf(stderr, "dualclock: settings file %s is neither read nor written: %s\n",
                 settingsFile.c_str(), own.refusal.c_str());
  }
}

int RunHosted(const std::string& settingsFile, const HostSettings& host, std::uint32_t window) {
  std::string error;
  const CheckedX checked = TakeCheckedX();
  std::unique_ptr<X11Presentation> screen = X11Presentation::Connect(
      X11Presentation::Host{window}, &error, nullptr, checked.connection, checked.screen);
  if (!screen) {
    std::fprintf(stderr, "dualclock: %s\n", error.c_str());
    return 1;
  }
  DisarmStartDeadline();
  // Said only once the host's window is reached.
  SayWhenTheSettingsAreNotOurs(settingsFile);
  int replaced = 0;
  SettingsRecord settings = WithHostSettings(ReadSettingsFile(settingsFile), host, &replaced);
  // A caption with "ő" drawn as "o" gives a count of 1, so one line is printed.
  if (replaced > 0) {
    std::fprintf(stderr,
                 "dualclock: --caption: %d character(s) that Windows-1252 cannot show are drawn "
                 "without accents or as ?\n",
                 replaced);
  }
  return RunOnX11(*screen, std::move(settings));
}
