#pragma once

#include <QSize>
#include <memory>
#include <string>

#include "saver/x11_mode.h"

// The picture drawn into a window another program owns, following its size and exposures,
// taking no input.
class X11Hosted final : public X11Mode {
 public:
  // Null with a reason when the window is not there or its pixels are of a kind this does
  // not draw.
  static std::unique_ptr<X11Presentation> Create(std::unique_ptr<X11Connection> connection,
                                                 xcb_window_t window, std::string* error);
  ~X11Hosted() override;

  QSize ScreenSize() const override { return size_; }
  void PlaceImage(const ImageRect& place) override;
  Grab GrabKeyboard() override { return Grab::Grabbed; }  // input is the host's
  void Show() override;
  void Close() override;

 private:
  using X11Mode::X11Mode;

  bool Prepare(xcb_window_t window, std::string* error);
  void Handle(const xcb_generic_event_t* event) override;
  void Tick() override;

  xcb_window_t window_ = 0;
  QSize size_;
};
