#pragma once

#include <functional>
#include <memory>
#include <string>

#include "x11/x11_mode.h"

// The picture drawn into a window another program owns, following its size and exposures,
// taking no input.
class X11Hosted final : public X11Mode {
 public:
  // Null with a reason when the window is not there or its pixels are of a kind this does
  // not draw. `beforeSelect` runs between reading the window and selecting its events, for
  // tests that act there.
  static std::unique_ptr<X11Presentation> Create(
      std::unique_ptr<X11Connection> connection, xcb_window_t window, std::string* error,
      const std::function<void()>& beforeSelect = nullptr);
  ~X11Hosted() override;

  Size ScreenSize() const override { return size_; }
  void PlaceImage(const ImageRect& place) override;
  Grab GrabKeyboard() override { return Grab::Grabbed; }  // input is the host's
  void Show() override;
  void Close() override;

 private:
  using X11Mode::X11Mode;

  bool Prepare(xcb_window_t window, std::string* error, const std::function<void()>& beforeSelect);
  const xcb_screen_t* ScreenOf(xcb_window_t root) const;
  void Handle(const xcb_generic_event_t* event) override;
  void Tick() override;

  xcb_window_t window_ = 0;
  Size size_;
};
