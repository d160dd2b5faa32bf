/*
 * Runs a nested weston for the tests and tears it down again. Start writes a config with no idle
 * blanking and no panel, then launches weston on the X11 backend at the X screen's size. It then
 * polls xdotool until weston's window appears, and polls screenshots until the desktop colour
 * shows and the socket file exists. Finally it gives that window focus. Stop ends the process and
 * clears the window, so Focus and Window have nothing to act on afterwards. ClientEnvironment
 * passes on the runtime folder and the socket name that Start chose, so clients must be started
 * after Start.
 */
#include "tests/e2e/weston.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

namespace xharness {

bool Weston::Start(const XServer& x, QString* error, int timeoutMs, int scale) {
  // Any weston from an earlier Start is stopped first and its window forgotten, so the search
  // below cannot reuse a stale window id.
  Stop();
  if (!runtime_.isValid()) {
    *error = "no runtime folder";
    return false;
  }
  // No idle blanking and no panel, so that nothing but the client covers the desktop.
  const QString config = runtime_.filePath("weston.ini");
  {
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("[core]\nidle-time=0\n[shell]\nbackground-color=0xff204060\n"
                   "panel-position=none\n") < 0) {
      *error = "cannot write " + config;
      return false;
    }
  }
  // The socket name is taken from the test process id, and ClientEnvironment hands that same name
  // to clients.
  socket_ = QString("dualclock-e2e-%1").arg(::getpid());
  QProcessEnvironment environment = x.Environment();
  environment.insert("XDG_RUNTIME_DIR", runtime_.path());
  environment.remove("QT_QPA_PLATFORM");
  const QStringList arguments{"--backend=x11-backend.so",
                              "--use-pixman",  // no GPU needed
                              QString("--width=%1").arg(x.Size().width() / scale),
                              QString("--height=%1").arg(x.Size().height() / scale),
                              QString("--scale=%1").arg(scale),
                              "--socket=" + socket_,
                              "--config=" + config};
  if (!weston_.Start("weston", arguments, environment)) {
    *error = "weston did not start";
    return false;
  }
  // One deadline spans both loops, so finding the window and waiting for the desktop share
  // timeoutMs between them.
  QDeadlineTimer deadline(timeoutMs);
  // Its window has only _NET_WM_NAME, which xdotool's --name does not read; the class is
  // plain.
  while (window_.isEmpty() && !deadline.hasExpired() && weston_.Running()) {
    const CommandResult found =
        RunOn(x, "xdotool", {"search", "--onlyvisible", "--class", "^Weston Compositor$"}, 5000);
    // Takes the first id xdotool printed; with no match the value stays empty and the loop sleeps
    // and searches again.
    window_ = QString::fromLatin1(found.out).split('\n', Qt::SkipEmptyParts).value(0);
    if (window_.isEmpty()) QThread::msleep(100);
  }
  bool desktop = false;
  QString last = "no screenshot";
  while (!window_.isEmpty() && !deadline.hasExpired() && weston_.Running()) {
    const QImage shot = Screenshot(x);
    // Off the middle, where weston draws its pointer.
    const QPoint middle(x.Size().width() / 4, x.Size().height() / 4);
    // The last colour seen at the probe point is kept in hex for the error message.
    if (!shot.isNull()) last = QString::number(shot.pixel(middle) & 0xFFFFFF, 16);
    // The desktop fades in: ready once the colour is there in full.
    if (!shot.isNull() && QFileInfo::exists(runtime_.filePath(socket_)) &&
        (shot.pixel(middle) & 0xFFFFFF) == Background) {
      desktop = true;
      break;
    }
    QThread::msleep(100);
  }
  if (!desktop) {
    *error = QString("weston showed no desktop (window %1, running %2, middle %3)")
                 .arg(window_.isEmpty() ? "none" : window_)
                 .arg(weston_.Running())
                 .arg(last);
    Stop();
    return false;
  }
  // Start succeeds only if the focus step also succeeds.
  return Focus(x);
}

void Weston::Stop() {
  weston_.Stop(3000);
  window_.clear();
}

bool Weston::Focus(const XServer& x) const {
  return RunOn(x, "xdotool", {"windowfocus", "--sync", window_}).ok();
}

QProcessEnvironment Weston::ClientEnvironment() const {
  // The client environment starts from the test's own environment rather than the X server's, with
  // DISPLAY and XAUTHORITY removed so the client can only reach weston.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("XAUTHORITY");
  environment.insert("XDG_RUNTIME_DIR", runtime_.path());
  environment.insert("WAYLAND_DISPLAY", socket_);
  environment.insert("QT_QPA_PLATFORM", "wayland");
  return environment;
}

}  // namespace xharness
