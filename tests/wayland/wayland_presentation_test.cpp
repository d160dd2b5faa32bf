#include "wayland/wayland_presentation.h"

#include <gtest/gtest.h>

namespace {

// The saver's own Wayland window wherever Qt would have chosen Wayland; Qt's window where
// Qt was told to use another platform, the X11 saver where there is no compositor.
TEST(WaylandPresentation, WantedOnWaylandUnlessQtIsToldOtherwise) {
  struct Case {
    const char* wayland;
    const char* platform;
    bool wanted;
  } cases[] = {
      {"wayland-0", nullptr, true},
      {"wayland-0", "", true},
      {"wayland-0", "wayland", true},
      {"wayland-0", "wayland-egl", true},
      {"wayland-0", "wayland;xcb", true},
      {"wayland-0", "xcb;wayland", false},
      {"wayland-0", "xcb", false},
      {"wayland-0", "offscreen", false},
      {"wayland-0", "minimal", false},
      {nullptr, nullptr, false},
      {"", nullptr, false},
      {nullptr, "wayland", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaylandPresentation::Wanted(c.wayland, c.platform), c.wanted)
        << (c.wayland ? c.wayland : "(unset)") << " " << (c.platform ? c.platform : "(unset)");
  }
}

}  // namespace
