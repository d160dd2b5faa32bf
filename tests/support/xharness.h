#pragma once

// Runs the built program on a private virtual X server, as a user at a real display would
// meet it: its own X server (Xvfb), its own copy of the program in a fresh folder, input
// through xdotool and screenshots through ImageMagick's import.
//
// Every process started here dies with the test process (PR_SET_PDEATHSIG) and is killed
// at the latest when its owner object goes out of scope, so a failing or timed-out test
// leaves nothing running. All waits are bounded.
//
//   xharness::XServer x;
//   ASSERT_TRUE(x.Start({800, 600}, &error)) << error;
//   xharness::ProgramCopy copy(DUALCLOCK_EXE);
//   copy.WriteSettings("CALL\r\n0\r\n-1\r\n");
//   xharness::Child saver;
//   ASSERT_TRUE(copy.Start(saver, x, {"/S"}));
//   ASSERT_FALSE(xharness::FindWindow(x, "Hauptwin", 10000).isEmpty());
//   xharness::Key(x, "a");
//   ASSERT_TRUE(saver.WaitForExit(5000));

#include <sys/types.h>
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class QProcess;

namespace xharness {

// A child process tied to the lifetime of this object and of the test process.
class Child {
 public:
  Child();
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Extra file descriptors to keep open across exec (they must not be close-on-exec in
  // the child; Start clears that flag there).
  void KeepOpen(int fd) { keepOpen_ = fd; }
  // Runs the program as this user and group (the caller must be root). It still dies
  // with the test process: the death signal is set after the switch, which would clear it.
  void RunAs(uid_t uid, gid_t gid) {
    uid_ = uid;
    gid_ = gid;
  }

  bool Start(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, const QString& workingDirectory = {});
  bool Running() const;
  qint64 Pid() const;

  // True when the process ended within the time; then ExitCode and Crashed apply.
  bool WaitForExit(int timeoutMs);
  int ExitCode() const;
  bool Crashed() const;  // ended by a signal
  void Signal(int signal);
  // SIGTERM, then SIGKILL if it has not ended after graceMs.
  void Stop(int graceMs = 2000);

  // What it wrote so far, for failure messages.
  QByteArray Output();

 private:
  std::unique_ptr<QProcess> process_;
  int keepOpen_ = -1;
  uid_t uid_ = static_cast<uid_t>(-1);
  gid_t gid_ = static_cast<gid_t>(-1);
};

// A virtual X server of a given size and depth 24 on a display it picks itself.
class XServer {
 public:
  XServer() = default;
  ~XServer() { Stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // From the next Start on: Xvfb run through `launcher` (a program and its arguments, such
  // as {"unshare", "--ipc"}) and with `arguments` added to its own.
  void Customise(const QStringList& launcher, const QStringList& arguments) {
    launcher_ = launcher;
    extraArguments_ = arguments;
  }
  bool Start(QSize size, QString* error, int timeoutMs = 15000);
  // Screens as Xvfb takes them ("800x600x8"), the first being screen 0; Size() is its size.
  bool StartScreens(const QStringList& screens, QString* error, int timeoutMs = 15000);
  void Stop();

  QString Display() const { return display_; }  // ":N"
  QSize Size() const { return size_; }
  qint64 Pid() const { return server_.Pid(); }

  // The caller's environment with DISPLAY set to this server, Qt on its X11 backend and
  // German as the dialog's language.
  QProcessEnvironment Environment() const;

 private:
  Child server_;
  QString display_;
  QSize size_;
  QStringList launcher_;
  QStringList extraArguments_;
};

struct CommandResult {
  bool finished = false;  // ended within the time limit
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
  bool ok() const { return finished && exitCode == 0; }
};

// Runs a command and waits for it, at most timeoutMs; it dies with the test process.
CommandResult Run(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, int timeoutMs = 10000);

// Runs a short command against the server and waits for it.
CommandResult RunOn(const XServer& x, const QString& program, const QStringList& arguments,
                    int timeoutMs = 10000);

// xdotool: key names as xdotool knows them ("a", "Escape", "shift+Tab").
bool Key(const XServer& x, const QString& keys);
bool Type(const XServer& x, const QString& text);
bool MouseMove(const XServer& x, QPoint to);
bool Click(const XServer& x, int button);

// Polls for a window whose name is exactly `name`; its id, or empty after the timeout.
QString FindWindow(const XServer& x, const QString& name, int timeoutMs);
// How many windows have exactly that name right now.
int CountWindows(const XServer& x, const QString& name);

// Splits the server's one screen into monitors (RandR 1.5, as `xrandr --setmonitor` does).
// The primary one is marked primary and takes the screen's output, so that both ways of
// asking which monitor is primary agree.
struct Monitor {
  QRect rect;
  bool primary = false;
};
bool SetMonitors(const XServer& x, const std::vector<Monitor>& monitors, QString* error);

// Paints the root window in one colour, so that anything left uncovered shows.
bool PaintRoot(const XServer& x, const QString& colour);

// Pixels of exactly `colour` within `area`.
int CountColour(const QImage& image, const QRect& area, QRgb colour);

// The whole screen; a null image if it could not be taken.
QImage Screenshot(const XServer& x);

// True when `colour` is at `at` or within `reach` pixels of it (a line of some width falls
// on one pixel or its neighbour, depending on how it is rasterised).
bool ColourNear(const QImage& image, QPoint at, QRgb colour, int reach);

// Screenshots until `good` holds for one, at most for timeoutMs; the last one taken.
QImage ScreenshotWhere(const XServer& x, const std::function<bool(const QImage&)>& good,
                       int timeoutMs = 8000);

// A copy of a program in a fresh temporary folder, named `name` there, so that its lock
// and settings files (name.in1, name.in1.ini) are its own. Removed with the object.
class ProgramCopy {
 public:
  explicit ProgramCopy(const QString& executable, const QString& name = "dualclock");
  bool ok() const { return ok_; }

  QString Dir() const { return dir_.path(); }
  QString Executable() const { return executable_; }
  QString LockFile() const { return executable_ + ".in1"; }
  QString SettingsFile() const { return executable_ + ".in1.ini"; }

  bool WriteSettings(const QByteArray& content) const;

  // Runs the copy on the server, in its folder, with extra environment variables.
  bool Start(Child& child, const XServer& x, const QStringList& arguments,
             const QProcessEnvironment& extra = {}) const;

 private:
  QTemporaryDir dir_;
  QString executable_;
  bool ok_ = false;
};

// Who runs programs that refuse to run as root (xscreensaver): nobody/nogroup when the
// tests run as root, else the caller itself (then `switchNeeded` is false).
struct OrdinaryUser {
  uid_t uid = 0;
  gid_t gid = 0;
  bool switchNeeded = false;
};
bool FindOrdinaryUser(OrdinaryUser* user, QString* error);

// Hands a folder and everything in it to the user, readable by all on the way there.
bool HandOver(const QString& path, const OrdinaryUser& user);

// Processes running `executable` (by /proc/PID/exe, or as a script its interpreter runs),
// whoever runs them.
std::vector<qint64> ProcessesRunning(const QString& executable);

// Kills each of these processes (SIGKILL), by its id.
void KillAll(const std::vector<qint64>& pids);

// The environment that freezes the clock a program reads at `dateTime` ("2026-01-01
// 00:30:00", local time of TZ) with libfaketime, leaving the monotonic clock, and so timers,
// running. Empty if libfaketime is not installed.
QProcessEnvironment FrozenClock(const QString& dateTime, const QString& timeZone = "UTC");

// Times any thread of the process went to sleep of its own accord (its voluntary context
// switches): its wake-ups so far.
long long WakeUps(qint64 pid);

}  // namespace xharness
