#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/presentation.h"

struct xcb_connection_t;

// The saver straight on the X server: no toolkit window, no toolkit event loop. Its own
// loop waits in one poll() for the server, a termination request or the timer.
//
// Full screen: an override-redirect black window on the clock's monitor with `bild` as
// its child (blank pointer), a black one on every other monitor, all kept on top.
// Hosted: the picture drawn into a window another program owns (the root window, or
// xscreensaver's), following its size, taking no input.
class X11Presentation : public Presentation {
 public:
  struct Host {
    std::uint32_t window = 0;  // 0: the root window
  };

  enum class Failure {
    NoServer,  // the display cannot be reached
    Unusable,  // reached, but there is nothing this can draw in
  };

  // Connects to the display DISPLAY names, or takes `made`, a connection to it already made
  // (to screen `screenNumber`); null with a reason when there is none or its pixels are of a
  // kind this does not draw.
  static std::unique_ptr<X11Presentation> Connect(std::optional<Host> host, std::string* error,
                                                  Failure* failure = nullptr,
                                                  xcb_connection_t* made = nullptr,
                                                  int screenNumber = 0);

  // Runs until Close or a byte on terminationFd; 0, or 1 when the server went away.
  virtual int Run(int terminationFd) = 0;
};
