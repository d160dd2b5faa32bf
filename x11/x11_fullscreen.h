#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/screen_rules.h"
#include "x11/x11_mode.h"

// An override-redirect black window on the clock's monitor with `bild` as its child (blank
// pointer), a black one on every other monitor, all kept on top, following the monitors.
class X11FullScreen final : public X11Mode {
 public:
  // Null with a reason when the screen's pixels are of a kind this does not draw.
  static std::unique_ptr<X11Presentation> Create(std::unique_ptr<X11Connection> connection,
                                                 std::string* error);
  ~X11FullScreen() override;

  Size ScreenSize() const override { return {clockMonitor_.width, clockMonitor_.height}; }
  void PlaceImage(const ImageRect& place) override;
  Grab GrabKeyboard() override;
  void Show() override;
  void Close() override;

 private:
  using X11Mode::X11Mode;

  void InternAtoms();
  std::vector<MonitorInfo> QueryMonitors();
  void FollowMonitors();
  xcb_window_t CreateTopWindow(const Rect& rect, bool named);
  void Identify(xcb_window_t window, bool named);
  void CreateBlankCursor();
  void Raise(xcb_window_t window);
  void Handle(const xcb_generic_event_t* event) override;
  void Tick() override;

  Rect clockMonitor_;
  xcb_window_t clockWindow_ = 0;
  xcb_window_t bild_ = 0;
  std::vector<xcb_window_t> others_;
  xcb_cursor_t blankCursor_ = 0;
  std::uint8_t randrEvent_ = 0;  // first event code of RandR; 0 without it
  std::optional<unsigned int> pendingGrab_;
  bool grabbed_ = false;
  int raisesThisTick_ = 0;
  bool raisePending_ = false;
  std::optional<Point> pointer_;  // where the pointer was last seen, in root pixels

  xcb_atom_t netWmPid_ = 0;
  xcb_atom_t netWmName_ = 0;
  xcb_atom_t utf8String_ = 0;
};
