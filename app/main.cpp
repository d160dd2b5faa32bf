// dualclock: the command line, the lock and the saver on X11 and Wayland, without a
// toolkit. The dialog, the saver on another of Qt's platforms, and a host's caption that
// needs Unicode's rules run in dualclock-qt, which this program becomes for them.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/entry.h"
#include "app/host_settings.h"
#include "app/saver_run.h"
#include "core/base_path.h"
#include "core/mode.h"
#include "wayland/wayland_presentation.h"

namespace {

bool NeedsQt(const Request& request) {
  switch (request.action) {
    case Request::Action::Settings:
      return true;
    case Request::Action::Saver:
      // Qt's window only where neither X11 nor Wayland is ours to talk to (Qt told to use
      // another platform).
      return SelectDisplay(std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM")) ==
                 DisplayKind::Qt &&
             !WaylandPresentation::Wanted(std::getenv("WAYLAND_DISPLAY"),
                                          std::getenv("QT_QPA_PLATFORM"));
    case Request::Action::Hosted:
      return request.host.caption && !PlainCaption(*request.host.caption);
    default:
      return false;
  }
}

// Beside this program in the build tree, in libexec/dualclock/ where it is installed. It
// gets this program's path as its name, so that both take the same lock and settings.
void HandOver(const Request& request, const std::string& executable, char** argv) {
  if (!NeedsQt(request)) return;
  const std::string folder = FolderOf(executable);
  std::string program = folder + "/dualclock-qt";
  if (::access(program.c_str(), X_OK) != 0) program = folder + "/../libexec/dualclock/dualclock-qt";
  argv[0] = const_cast<char*>(executable.c_str());
  ::execv(program.c_str(), argv);
  Report("cannot start " + program + ": " + std::strerror(errno));
  std::_Exit(1);
}

int RunWindow(Request::Action action, const std::string& settingsFile, int&, char**) {
  return action == Request::Action::Saver ? RunSaver(settingsFile) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunEntry(argc, argv, EntryRoom{&HandOver, &RunWindow, nullptr, true});
}
