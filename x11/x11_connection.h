#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/second_schedule.h"
#include "x11/x11_choices.h"
#include "x11/x11_loop.h"

// What a presentation does with the events the connection does not handle itself.
class X11EventHandler {
 public:
  virtual void Handle(const xcb_generic_event_t* event) = 0;
  virtual void Tick() = 0;       // the timer came round
  virtual void Terminate() = 0;  // a termination request came

 protected:
  ~X11EventHandler() = default;
};

// One connection to the X server with the saver's timer and loop, shared by the full-screen
// and the hosted presentation.
class X11Connection : private LoopSteps {
 public:
  // The display DISPLAY names; null with a reason when there is none. `made`, when given,
  // is a connection to it already made, to screen `screenNumber`, which this then owns.
  static std::unique_ptr<X11Connection> Open(std::string* error, xcb_connection_t* made = nullptr,
                                             int screenNumber = 0);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* get() const { return connection_; }
  xcb_screen_t* screen() const { return screen_; }

  void SetTimer(int intervalMs, bool enabled);
  // From the next tick on, ticks follow the real-time clock's seconds; SetTimer ends that.
  void SetTimerOnSecond();
  // Runs until closed or terminated; 0, or 1 when the server went away.
  int Run(int terminationFd, X11EventHandler& handler);

  bool closed() const { return closed_; }
  void MarkClosed() { closed_ = true; }
  bool serverGone() const { return serverGone_; }

 private:
  X11Connection(xcb_connection_t* connection, xcb_screen_t* screen);

  void Dispatch(const xcb_generic_event_t* event);
  void WatchClockChanges();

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
  X11EventHandler* handler_ = nullptr;
  bool closed_ = false;
  bool serverGone_ = false;
  int terminationFd_ = -1;
  std::optional<XErrorLog> errors_;  // only when asked for

  int timerIntervalMs_ = 0;
  bool timerEnabled_ = false;
  std::int64_t deadlineNs_ = 0;  // CLOCK_MONOTONIC
  bool timerOnSecond_ = false;
  SecondSchedule seconds_;
  int clockChanges_ = -1;  // readable when the real-time clock is set; -1 without
};
