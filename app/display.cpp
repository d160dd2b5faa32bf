/*
 * Decides, before the toolkit starts, whether the display it will use can be reached, and says why
 * not in one sentence. DisplayProblem(bool) reads four environment variables into a
 * DisplayEnvironment and passes them, with the two real probes, to the overload that does the
 * choosing: Wayland or X from the first platform in QT_QPA_PLATFORM, else from which variables are
 * set. When asked to keep it, the X probe leaves its working connection in file-level state.
 * TakeCheckedX then hands it over, or DropCheckedX closes it.
 */
#include "app/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Null and empty both count as not set.
bool Given(const char* value) {
  return value != nullptr && *value != '\0';
}

// At most one kept connection; a newer one closes the older first.
CheckedX g_checked;
bool g_keepX = false;

bool CanConnectX(const char* display) {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display, &screen);
  // A screen the server does not have (":0.7") fails later in the toolkit, with advice to
  // reinstall.
  const bool ok = xcb_connection_has_error(connection) == 0 && screen >= 0 &&
                  screen < xcb_setup_roots_length(xcb_get_setup(connection));
  // Kept only when the check succeeded and the caller asked; any other connection, failed ones
  // too, is closed here.
  if (ok && g_keepX) {
    DropCheckedX();
    g_checked = {connection, screen};
  } else {
    xcb_disconnect(connection);
  }
  return ok;
}

bool CanConnectWayland(const std::string& socketPath) {
  sockaddr_un address{};
  // sun_path must hold the path and its terminating null, so a path of its full length is refused.
  if (socketPath.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Only whether something accepts the connection is checked; the socket is closed at once.
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::string DisplayProblem(const DisplayEnvironment& env, bool (*canConnectX)(const char*),
                           bool (*canConnectWayland)(const std::string& socket)) {
  // The first platform named is the one the toolkit tries first.
  const std::string_view platforms = Given(env.qpaPlatform) ? env.qpaPlatform : "";
  // "wayland;xcb" gives "wayland"; with no ';', find gives npos and substr keeps the whole value.
  const std::string_view first = platforms.substr(0, platforms.find(';'));
  const bool wantsX = first == "xcb";
  // The first seven characters only, so "wayland-egl" counts as Wayland too.
  const bool wantsWayland = first.substr(0, 7) == "wayland";
  // "offscreen" or any other named platform: no problem is reported.
  if (!first.empty() && !wantsX && !wantsWayland) return {};

  if (!Given(env.display) && !Given(env.waylandDisplay)) {
    return "no display: DISPLAY and WAYLAND_DISPLAY are not set";
  }
  // Wayland when it is named, or when nothing is named and only WAYLAND_DISPLAY is set.
  if (wantsWayland || (first.empty() && !Given(env.display))) {
    if (!Given(env.waylandDisplay)) return "no display: WAYLAND_DISPLAY is not set";
    std::string socket = env.waylandDisplay;
    // A relative name such as "wayland-0" is looked for in XDG_RUNTIME_DIR.
    if (socket.front() != '/') {
      if (!Given(env.runtimeDir)) return "no display: XDG_RUNTIME_DIR is not set";
      socket = std::string(env.runtimeDir) + "/" + socket;
    }
    if (!canConnectWayland(socket)) {
      return "cannot connect to Wayland display " + std::string(env.waylandDisplay);
    }
    return {};
  }
  // Reached when xcb is named, or nothing is named and DISPLAY is set.
  if (wantsX || first.empty()) {
    if (!Given(env.display)) return "no display: DISPLAY is not set";
    // With both set and no platform named, the toolkit may still choose Wayland; only a
    // failing X display with no Wayland to fall back on is sure to fail.
    if (!canConnectX(env.display) && (wantsX || !Given(env.waylandDisplay))) {
      return "cannot connect to display " + std::string(env.display);
    }
  }
  return {};
}

// Clearing the global hands ownership over, so a later DropCheckedX cannot close the taken
// connection.
CheckedX TakeCheckedX() {
  const CheckedX taken = g_checked;
  g_checked = {};
  return taken;
}

void DropCheckedX() {
  if (g_checked.connection != nullptr) xcb_disconnect(g_checked.connection);
  g_checked = {};
}

std::string DisplayProblem(bool keepX) {
  // Set before the probe runs, since CanConnectX reads it.
  g_keepX = keepX;
  DisplayEnvironment env;
  env.qpaPlatform = std::getenv("QT_QPA_PLATFORM");
  env.display = std::getenv("DISPLAY");
  env.waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  env.runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  return DisplayProblem(env, &CanConnectX, &CanConnectWayland);
}
