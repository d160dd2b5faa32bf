#pragma once

// A real Wayland compositor for end-to-end tests: weston nested in a virtual X server
// through its X11 backend. Its output is an X window on that server, so xdotool's key
// presses and pointer movement reach its Wayland clients, and screenshots of the X
// server show what weston shows.
//
//   xharness::XServer x;      // same size as the output: weston's window covers it
//   xharness::Weston weston;
//   ASSERT_TRUE(weston.Start(x, &error)) << error;
//   saver.Start(exe, {"/S"}, weston.ClientEnvironment(), folder);
//
// weston gets a private XDG_RUNTIME_DIR (mode 0700) and a socket name of its own, runs
// without a terminal (the X11 backend needs no seat), also as root, and dies with the test
// like every xharness::Child.

#include <QProcessEnvironment>
#include <QRgb>
#include <QString>
#include <QTemporaryDir>

#include "tests/support/xharness.h"

namespace xharness {

class Weston {
 public:
  // The desktop's colour where no client draws (the panel is switched off).
  static constexpr QRgb Background = 0x204060;

  Weston() = default;
  ~Weston() { Stop(); }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // Starts weston with one output the size of the X screen, and waits until its desktop
  // shows. With a scale above 1 the output has that many device pixels per surface pixel
  // (a high-density screen), its window still the X screen's size.
  bool Start(const XServer& x, QString* error, int timeoutMs = 20000, int scale = 1);
  void Stop();

  qint64 Pid() const { return weston_.Pid(); }
  void Signal(int signal) { weston_.Signal(signal); }
  // The X window that is weston's output.
  QString Window() const { return window_; }

  // Gives weston's window the X keyboard focus, as a user clicking into it would; a window
  // mapped again has lost it.
  bool Focus(const XServer& x) const;

  // The environment of a Qt client of this compositor: no DISPLAY to fall back on.
  QProcessEnvironment ClientEnvironment() const;

  // What weston logged, for failure messages.
  QByteArray Output() { return weston_.Output(); }

 private:
  Child weston_;
  QTemporaryDir runtime_;
  QString socket_;
  QString window_;
};

}  // namespace xharness
