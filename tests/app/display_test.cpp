/*
 * Checks which display message DisplayProblem gives for each environment, with stub checks that
 * report the X display or the Wayland socket as reachable or not, so each result depends only on
 * the table's settings.
 */
#include "app/display.h"

#include <gtest/gtest.h>

namespace {

bool Reachable(const char*) {
  return true;
}
bool Unreachable(const char*) {
  return false;
}
bool WaylandReachable(const std::string&) {
  return true;
}
bool WaylandUnreachable(const std::string&) {
  return false;
}

// As the cases show, a named platform decides which variable is needed, the first entry of a list
// like "wayland;xcb" counts, and with none named and both set, X being down is no problem.
TEST(DisplayProblem, NamesWhatIsMissingForThePlatformThatWillBeUsed) {
  // Each case gives the environment, whether X and Wayland answer, and the expected message, empty
  // for none.
  const struct {
    DisplayEnvironment env;
    bool xUp, waylandUp;
    const char* problem;
  } cases[] = {
      {{nullptr, nullptr, nullptr, nullptr},
       true,
       true,
       "no display: DISPLAY and WAYLAND_DISPLAY are not set"},
      {{nullptr, ":0", nullptr, nullptr}, true, true, ""},
      {{nullptr, ":9", nullptr, nullptr}, false, true, "cannot connect to display :9"},
      {{"xcb", ":9", "wayland-0", "/run/u"}, false, true, "cannot connect to display :9"},
      {{"xcb", nullptr, "wayland-0", "/run/u"}, true, true, "no display: DISPLAY is not set"},
      {{nullptr, nullptr, "wayland-0", "/run/u"}, true, true, ""},
      {{nullptr, nullptr, "wayland-0", "/run/u"},
       true,
       false,
       "cannot connect to Wayland display wayland-0"},
      {{"wayland", ":0", "wayland-0", nullptr},
       true,
       true,
       "no display: XDG_RUNTIME_DIR is not set"},
      {{"wayland", ":0", "/abs/socket", nullptr}, true, true, ""},
      {{"wayland;xcb", ":0", nullptr, "/run/u"},
       true,
       true,
       "no display: WAYLAND_DISPLAY is not set"},
      // Both there and no platform named: the toolkit may take either.
      {{nullptr, ":9", "wayland-0", "/run/u"}, false, true, ""},
      // Other platforms are the toolkit's own business.
      {{"offscreen", nullptr, nullptr, nullptr}, false, false, ""},
  };
  // The streamed text names a failing case by its platform, DISPLAY and Wayland display, "-" for
  // each unset one.
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayProblem(c.env, c.xUp ? &Reachable : &Unreachable,
                             c.waylandUp ? &WaylandReachable : &WaylandUnreachable),
              c.problem)
        << (c.env.qpaPlatform ? c.env.qpaPlatform : "-") << " "
        << (c.env.display ? c.env.display : "-") << " "
        << (c.env.waylandDisplay ? c.env.waylandDisplay : "-");
  }
}

TEST(DisplayProblem, LooksForTheWaylandSocketInTheRuntimeFolder) {
  // Static, so the lambda needs no capture to record the socket path it is asked about.
  static std::string asked;
  const auto remember = [](const std::string& socket) {
    asked = socket;
    return true;
  };
  EXPECT_EQ(DisplayProblem({"wayland", nullptr, "wayland-1", "/run/user/7"}, &Reachable, remember),
            "");
  // The path is the runtime folder and the relative WAYLAND_DISPLAY name, joined by one slash.
  EXPECT_EQ(asked, "/run/user/7/wayland-1");
}

}  // namespace
