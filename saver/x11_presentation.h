#pragma once

#include <xcb/xcb.h>

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "saver/picture_scaler.h"
#include "saver/presentation.h"
#include "saver/x11_choices.h"
#include "saver/x11_loop.h"

// The saver straight on the X server: no toolkit window, no toolkit event loop. Its own
// loop waits in one poll() for the server, a termination request or the timer.
//
// Full screen: an override-redirect black window on the clock's monitor with `bild` as
// its child (blank pointer), a black one on every other monitor, all kept on top.
// Hosted: the picture drawn into a window another program owns (the root window, or
// xscreensaver's), following its size, taking no input.
class X11Presentation : public Presentation, private LoopSteps {
 public:
  struct Host {
    xcb_window_t window = 0;  // 0: the root window
  };

  // Connects to the display DISPLAY names; null with a reason when there is none or its
  // pixels are of a kind this does not draw.
  static std::unique_ptr<X11Presentation> Connect(std::optional<Host> host, std::string* error);
  ~X11Presentation() override;
  X11Presentation(const X11Presentation&) = delete;
  X11Presentation& operator=(const X11Presentation&) = delete;

  // Runs until Close or a byte on terminationFd; 0, or 1 when the server went away.
  int Run(int terminationFd);

  void SetEvents(PresentationEvents* events) override;
  QSize ScreenSize() const override;
  void PlaceImage(const ImageRect& place) override;
  void SetPicture(const QImage* picture) override;
  void ShowChanged(const QRegion& pictureRegion) override;
  void SetTimer(int intervalMs, bool enabled) override;
  Grab GrabKeyboard() override;
  void Show() override;
  void Close() override;

 private:
  X11Presentation(xcb_connection_t* connection, xcb_screen_t* screen);

  bool PrepareHost(xcb_window_t window, std::string* error);
  bool PreparePixels(xcb_visualid_t visual, std::uint8_t depth, std::string* error);
  void InternAtoms();
  std::vector<MonitorInfo> QueryMonitors();
  void FollowMonitors();
  xcb_window_t CreateTopWindow(const QRect& rect, bool named);
  void Identify(xcb_window_t window, bool named);
  void Dispatch(const xcb_generic_event_t* event);
  void Raise(xcb_window_t window);
  void Repaint(const QRect& drawableRect);
  void PutScaled(const QRect& targetRect);
  void FillBands(const QRect& drawableRect);

  bool Closed() const override { return closed_; }
  bool Broken() override;
  void DispatchIncoming() override;
  bool DispatchQueued() override;
  void Flush() override;
  int TimeoutMs() override;
  Wake Wait(int timeoutMs) override;
  void Terminate() override;
  void TickIfDue() override;

  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
  PresentationEvents* events_ = nullptr;
  bool hosted_ = false;
  bool closed_ = false;
  bool serverGone_ = false;
  int terminationFd_ = -1;
  std::optional<XErrorLog> errors_;  // only when asked for

  // Full screen: the clock window, bild within it, black windows on other monitors.
  QRect clockMonitor_;
  xcb_window_t clockWindow_ = 0;
  xcb_window_t bild_ = 0;
  std::vector<xcb_window_t> others_;
  xcb_cursor_t blankCursor_ = 0;
  std::uint8_t randrEvent_ = 0;  // first event code of RandR; 0 without it
  std::optional<unsigned int> pendingGrab_;
  bool grabbed_ = false;
  int raisesThisTick_ = 0;
  bool raisePending_ = false;

  // Where pixels go: bild, or the host's window with the picture at an offset in it.
  xcb_window_t drawable_ = 0;
  QSize drawableSize_;
  QRect image_;  // the image control, in drawable_ pixels
  std::uint8_t depth_ = 24;
  PixelLayout layout_ = PixelLayout::Direct;
  xcb_gcontext_t gc_ = 0;
  int rowsPerRequest_ = 16;

  PictureScaler scaler_;
  std::vector<std::uint32_t> strip_;

  xcb_atom_t netWmPid_ = 0;
  xcb_atom_t netWmName_ = 0;
  xcb_atom_t utf8String_ = 0;

  int timerIntervalMs_ = 0;
  bool timerEnabled_ = false;
  std::int64_t deadlineNs_ = 0;  // CLOCK_MONOTONIC
};
