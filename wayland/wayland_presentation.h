#pragma once

#include <memory>
#include <string>

#include "core/presentation.h"

// The saver straight on a Wayland compositor: a full-screen xdg-shell window whose picture
// lies in shared-memory buffers, with no toolkit window and no toolkit event loop. Its own
// loop waits in one poll() for the compositor, a termination request or the timer; a tick
// copies and damages only the pixels that changed.
class WaylandPresentation : public Presentation {
 public:
  // Whether the saver should use this: the desktop is Wayland and Qt was not told to use
  // a platform other than Wayland.
  static bool Wanted(const char* waylandDisplay, const char* qtPlatform);

  // Connects to the compositor WAYLAND_DISPLAY names; null with a reason when there is
  // none or it lacks what the saver needs.
  static std::unique_ptr<WaylandPresentation> Connect(std::string* error);

  // Runs until Close or a byte on terminationFd; 0, or 1 when the compositor went away or
  // broke the connection.
  virtual int Run(int terminationFd) = 0;
};
