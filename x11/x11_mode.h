/*
 * Holds what both X11 presentations share: the connection with its loop and timer, the surface the
 * picture goes to, and the saver's events pointer. Presentation calls are forwarded to the surface
 * or the connection. Run hands the connection this object as its event handler, and that handler's
 * Terminate closes the presentation.
 */
#pragma once

#include <memory>
#include <utility>

#include "core/memory.h"
#include "x11/x11_connection.h"
#include "x11/x11_presentation.h"
#include "x11/x11_surface.h"

// What the full-screen and the hosted presentation share: the connection with its loop,
// the surface the picture goes to, and the saver's events.
class X11Mode : public X11Presentation, protected X11EventHandler {
 public:
  void SetEvents(PresentationEvents* events) override { events_ = events; }
  void SetPicture(const PixelBuffer* picture) override { surface_.SetPicture(picture); }
  void ShowChanged(const Region& pictureRegion) override {
    // After Close, changed regions are no longer sent to the server.
    if (!connection_->closed()) surface_.ShowChanged(pictureRegion);
  }
  void SetTimer(int intervalMs, bool enabled) override {
    connection_->SetTimer(intervalMs, enabled);
  }
  void SetTimerOnSecond() override { connection_->SetTimerOnSecond(); }
  std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels) const override;
  void ReleaseStartupMemory() override { ::ReleaseStartupMemory(); }
  int Run(int terminationFd) override { return connection_->Run(terminationFd, *this); }

 protected:
  explicit X11Mode(std::unique_ptr<X11Connection> connection)
      : connection_(std::move(connection)), surface_(connection_->get(), connection_->screen()) {}

  void Terminate() override { Close(); }

  xcb_connection_t* c() const { return connection_->get(); }
  xcb_screen_t* screen() const { return connection_->screen(); }

  std::unique_ptr<X11Connection> connection_;
  X11Surface surface_;
  PresentationEvents* events_ = nullptr;
};
