/*
 * Starts and drives the processes that test the program on a private Xvfb display. Child wraps a
 * QProcess and, between fork and exec, switches user if asked, ties the child to the test
 * process's life and keeps one descriptor open; XServer uses that descriptor to learn Xvfb's
 * display number through a pipe, and its Environment points every later command at that display.
 * Run and RunOn run short tools such as xdotool, xrandr, xsetroot and import with bounded waits
 * and return a CommandResult, on which the window, monitor and screenshot helpers build.
 * XServer::Start must succeed before any of them, because the display they use is empty until
 * then. The other functions prepare the program under test (copy, settings, user, frozen clock)
 * and observe its processes through /proc.
 */
#include "tests/support/xharness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>

namespace xharness {

namespace {

// Reads the display number Xvfb writes to -displayfd, up to the newline.
QString ReadDisplayNumber(int fd, int timeoutMs) {
  // Xvfb may write the number in pieces, so bytes are gathered until a newline; for example "12\n"
  // gives "12". The poll timeout is at least 1 ms, so poll neither returns at once with 0 nor
  // waits without end on a negative value.
  QDeadlineTimer deadline(timeoutMs);
  QByteArray number;
  while (!deadline.hasExpired()) {
    pollfd p{fd, POLLIN, 0};
    const int ready =
        ::poll(&p, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    // A signal interrupting poll only retries; a timeout, an error or a hang-up with nothing to
    // read ends the loop and yields an empty string.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[32];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;  // the server ended without naming a display
    number.append(buffer, static_cast<int>(got));
    if (number.contains('\n')) return QString::fromLatin1(number.trimmed());
  }
  return {};
}

}  // namespace

Child::Child() = default;

Child::~Child() {
  // A running process never outlives its Child: it gets SIGTERM and, 500 ms later, SIGKILL.
  Stop(500);
}

bool Child::Start(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, const QString& workingDirectory) {
  // Each Child holds at most one process, so a second Start first ends the one before.
  Stop(500);
  process_ = std::make_unique<QProcess>();
  process_->setProgram(program);
  process_->setArguments(arguments);
  process_->setProcessEnvironment(environment);
  process_->setProcessChannelMode(QProcess::MergedChannels);
  if (!workingDirectory.isEmpty()) process_->setWorkingDirectory(workingDirectory);
  // The modifier runs in the forked child before exec, so it captures copies of these values; the
  // parent's pid is taken here, before the fork.
  const int keep = keepOpen_;
  const pid_t parent = ::getpid();
  const uid_t uid = uid_;
  const gid_t gid = gid_;
  process_->setChildProcessModifier([keep, parent, uid, gid] {
    if (uid != static_cast<uid_t>(-1)) {
      // The groups go first and the uid last, since after setuid the process may no longer change
      // its groups; any failure ends the child with 126 before exec.
      if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    }
    // Dies with the test process, however that ends (set after the switch of user, which
    // clears it).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test process died before prctl took effect, no death signal would ever come; a
    // changed parent shows that, and the child ends with 127.
    if (::getppid() != parent) ::_exit(127);
    // Clearing FD_CLOEXEC in the child alone lets the descriptor survive exec there, while the
    // parent's copy stays close-on-exec.
    if (keep >= 0) ::fcntl(keep, F_SETFD, 0);
  });
  process_->start();
  return process_->waitForStarted(10000);
}

bool Child::Running() const {
  if (process_ == nullptr) return false;
  // Without an event loop QProcess learns of the end only when asked to wait: a zero wait
  // reaps it, so a process that ended does not pass for running.
  if (process_->state() != QProcess::NotRunning) process_->waitForFinished(0);
  return process_->state() != QProcess::NotRunning;
}

qint64 Child::Pid() const {
  return process_ != nullptr ? process_->processId() : 0;
}

bool Child::WaitForExit(int timeoutMs) {
  if (process_ == nullptr) return false;
  // A process already known to have ended counts as exited without any wait.
  if (process_->state() == QProcess::NotRunning) return true;
  return process_->waitForFinished(timeoutMs);
}

int Child::ExitCode() const {
  return process_ != nullptr ? process_->exitCode() : -1;
}

bool Child::Crashed() const {
  return process_ != nullptr && process_->exitStatus() == QProcess::CrashExit;
}

void Child::Signal(int signal) {
  // Running reaps an ended process first, so no signal goes to an id that is no longer this
  // process's.
  if (Running() && Pid() > 0) ::kill(static_cast<pid_t>(Pid()), signal);
}

void Child::Stop(int graceMs) {
  if (!Running()) return;
  Signal(SIGTERM);
  // After graceMs QProcess::kill sends SIGKILL, and up to 5 s more are allowed for it to be
  // reaped.
  if (!process_->waitForFinished(graceMs)) {
    process_->kill();
    process_->waitForFinished(5000);
  }
}

QByteArray Child::Output() {
  // The channels are merged, so this holds stderr too; reading drains the buffer, so a later call
  // returns only newer output.
  return process_ != nullptr ? process_->readAllStandardOutput() : QByteArray();
}

bool XServer::Start(QSize size, QString* error, int timeoutMs) {
  // For example {800, 600} becomes the single screen "800x600x24".
  return StartScreens({QString("%1x%2x24").arg(size.width()).arg(size.height())}, error, timeoutMs);
}

bool XServer::StartScreens(const QStringList& screens, QString* error, int timeoutMs) {
  Stop();
  int fds[2];
  // Both ends are close-on-exec; Child's modifier clears that flag for the write end in Xvfb
  // alone, so no other child inherits the pipe.
  if (screens.isEmpty() || ::pipe2(fds, O_CLOEXEC) != 0) {
    *error = "no screens, or no pipe for -displayfd";
    return false;
  }
  QStringList arguments;
  for (int i = 0; i < screens.size(); ++i)
    arguments << "-screen" << QString::number(i) << screens[i];
  // -noreset: the server would otherwise reset when its last client leaves, and a client
  // connecting during the reset fails.
  arguments << "-noreset"
            << "-nolisten"
            << "tcp"
            << "-displayfd" << QString::number(fds[1]) << extraArguments_;
  server_.KeepOpen(fds[1]);
  QString program = "Xvfb";
  if (!launcher_.isEmpty()) {
    // With launcher {"unshare", "--ipc"} the program becomes "unshare" and the arguments start
    // "--ipc", "Xvfb", followed by Xvfb's own.
    arguments.prepend(program);
    arguments = launcher_.mid(1) + arguments;
    program = launcher_.first();
  }
  const bool started = server_.Start(program, arguments, QProcessEnvironment::systemEnvironment());
  ::close(fds[1]);
  const QString number = started ? ReadDisplayNumber(fds[0], timeoutMs) : QString();
  ::close(fds[0]);
  if (number.isEmpty()) {
    *error = started ? "Xvfb named no display: " + QString::fromLocal8Bit(server_.Output())
                     : QString("Xvfb did not start");
    server_.Stop(500);
    return false;
  }
  display_ = ":" + number;
  // Size comes from the first screen's text: "800x600x24" splits into 800 and 600; text without
  // two parts gives an invalid QSize.
  const QStringList first = screens.first().split('x');
  size_ = first.size() >= 2 ? QSize(first[0].toInt(), first[1].toInt()) : QSize();
  return true;
}

void XServer::Stop() {
  server_.Stop(3000);
  display_.clear();
}

QProcessEnvironment XServer::Environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display_);
  environment.insert("QT_QPA_PLATFORM", "xcb");
  // With these two removed, Qt and the tools connect only to this server's display, not to the
  // caller's Wayland session or authority file.
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("XAUTHORITY");
  // Qt's first choice of language: whatever the developer's own, the dialog is German,
  // which is what the tests look for.
  environment.insert("LANGUAGE", "de");
  return environment;
}

CommandResult Run(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, int timeoutMs) {
  CommandResult result;
  QProcess process;
  process.setProcessEnvironment(environment);
  // Like Child, each command run here dies with the test process.
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  process.start(program, arguments);
  // A command that did not start leaves finished false and exitCode -1.
  if (!process.waitForStarted(timeoutMs)) return result;
  result.finished = process.waitForFinished(timeoutMs);
  // On timeout the command is killed, given 2 s to be reaped, and its output is dropped.
  if (!result.finished) {
    process.kill();
    process.waitForFinished(2000);
    return result;
  }
  // A crash gives -1, so ok() is false even when the raw exit code is 0.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

CommandResult RunOn(const XServer& x, const QString& program, const QStringList& arguments,
                    int timeoutMs) {
  return Run(program, arguments, x.Environment(), timeoutMs);
}

bool Key(const XServer& x, const QString& keys) {
  return RunOn(x, "xdotool", {"key", keys}).ok();
}

bool Type(const XServer& x, const QString& text) {
  // xdotool leaves 20 ms between typed keys.
  return RunOn(x, "xdotool", {"type", "--delay", "20", text}).ok();
}

bool MouseMove(const XServer& x, QPoint to) {
  return RunOn(x, "xdotool", {"mousemove", QString::number(to.x()), QString::number(to.y())}).ok();
}

bool Click(const XServer& x, int button) {
  return RunOn(x, "xdotool", {"click", QString::number(button)}).ok();
}

namespace {
QStringList WindowsNamed(const XServer& x, const QString& name) {
  // xdotool matches a regular expression; only whole names count here.
  const CommandResult found =
      RunOn(x, "xdotool",
            {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(name) + "$"});
  // Only finished is checked, not the exit code: a search that found nothing gives empty output
  // and so an empty list.
  if (!found.finished) return {};
  return QString::fromLatin1(found.out).split('\n', Qt::SkipEmptyParts);
}
}  // namespace

QString FindWindow(const XServer& x, const QString& name, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The do-while searches at least once, even with a timeout of 0, and waits 50 ms between tries.
  do {
    const QStringList ids = WindowsNamed(x, name);
    if (!ids.isEmpty()) return ids.first();
    QThread::msleep(50);
  } while (!deadline.hasExpired());
  return {};
}

int CountWindows(const XServer& x, const QString& name) {
  return static_cast<int>(WindowsNamed(x, name).size());
}

bool SetMonitors(const XServer& x, const std::vector<Monitor>& monitors, QString* error) {
  // The primary first: it takes the output away from the monitor the server made for it.
  std::vector<Monitor> ordered = monitors;
  // stable_partition keeps the others in their given order: [A, B primary, C] becomes [B, A, C],
  // named *M0, M1, M2.
  std::stable_partition(ordered.begin(), ordered.end(), [](const Monitor& m) { return m.primary; });
  int index = 0;
  for (const Monitor& m : ordered) {
    const QRect& r = m.rect;
    // Physical size at 96 dpi; the name's leading '*' makes it primary.
    const QString geometry = QString("%1/%2x%3/%4+%5+%6")
                                 .arg(r.width())
                                 .arg(qRound(r.width() * 25.4 / 96))
                                 .arg(r.height())
                                 .arg(qRound(r.height() * 25.4 / 96))
                                 .arg(r.x())
                                 .arg(r.y());
    // A 1920 x 1080 monitor at (0, 0) gives "1920/508x1080/286+0+0", since 1080 * 25.4 / 96 =
    // 285.75 rounds to 286.
    const QString name = QString(m.primary ? "*M%1" : "M%1").arg(index++);
    const CommandResult set =
        RunOn(x, "xrandr", {"--setmonitor", name, geometry, m.primary ? "screen" : "none"});
    if (!set.ok()) {
      *error = "xrandr --setmonitor " + name + " " + geometry +
               " failed: " + QString::fromLocal8Bit(set.err);
      return false;
    }
  }
  const CommandResult listed = RunOn(x, "xrandr", {"--listmonitors"});
  const QString expected = QString("Monitors: %1").arg(monitors.size());
  // With two monitors the listing must begin "Monitors: 2"; a count off by one would show that the
  // server's own monitor remained.
  if (!listed.ok() || !listed.out.startsWith(expected.toLatin1())) {
    *error = "the server did not take the monitors: " + QString::fromLocal8Bit(listed.out);
    return false;
  }
  return true;
}

bool PaintRoot(const XServer& x, const QString& colour) {
  return RunOn(x, "xsetroot", {"-solid", colour}).ok();
}

int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  // The area is clipped to the image, so parts outside count nothing; the alpha byte is masked off
  // on both sides.
  const QRect inside = area.intersected(image.rect());
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    }
  }
  return count;
}

QImage Screenshot(const XServer& x) {
  const CommandResult shot = RunOn(x, "import", {"-window", "root", "png:-"}, 20000);
  if (!shot.ok()) return {};
  // RGB32 gives every shot the same pixel layout for pixel() comparisons; a failed or unreadable
  // capture gives a null image.
  return QImage::fromData(shot.out, "PNG").convertToFormat(QImage::Format_RGB32);
}

QImage ScreenshotWhere(const XServer& x, const std::function<bool(const QImage&)>& good,
                       int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QImage shot;
  do {
    // At least one shot is taken, 200 ms apart; the last one is returned even if `good` never
    // held, and it may be null.
    shot = Screenshot(x);
    if (!shot.isNull() && good(shot)) break;
    QThread::msleep(200);
  } while (!deadline.hasExpired());
  return shot;
}

bool ColourNear(const QImage& image, QPoint at, QRgb colour, int reach) {
  // The square searched has side 2 * reach + 1; reach 0 tests only `at`, and points outside the
  // image are skipped.
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        return true;
      }
    }
  }
  return false;
}

ProgramCopy::ProgramCopy(const QString& executable, const QString& name) {
  // Without a usable temporary folder ok_ stays false and executable_ stays empty.
  if (!dir_.isValid()) return;
  executable_ = dir_.filePath(name);
  const auto exe = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  ok_ = QFile::copy(executable, executable_) && QFile::setPermissions(executable_, exe);
  // The program for what needs Qt goes along, where the program looks for it.
  const QString qtProgram = QFileInfo(executable).dir().filePath("dualclock-qt");
  // A missing companion program is not a failure; only a failed copy of it makes ok_ false.
  if (ok_ && QFileInfo::exists(qtProgram)) {
    const QString copied = dir_.filePath("dualclock-qt");
    ok_ = QFile::copy(qtProgram, copied) && QFile::setPermissions(copied, exe);
  }
}

bool ProgramCopy::WriteSettings(const QByteArray& content) const {
  QFile file(SettingsFile());
  // True only when every byte was written; an existing file is truncated first.
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool ProgramCopy::Start(Child& child, const XServer& x, const QStringList& arguments,
                        const QProcessEnvironment& extra) const {
  QProcessEnvironment environment = x.Environment();
  // Extra variables override any of the same name in the server's environment.
  for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
  return child.Start(executable_, arguments, environment, Dir());
}

bool FindOrdinaryUser(OrdinaryUser* user, QString* error) {
  if (::getuid() != 0) {
    *user = {::getuid(), ::getgid(), false};
    return true;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    *error = "there is no user nobody";
    return false;
  }
  const group* nogroup = ::getgrnam("nogroup");
  *user = {nobody->pw_uid, nogroup != nullptr ? nogroup->gr_gid : nobody->pw_gid, true};
  return true;
}

bool HandOver(const QString& path, const OrdinaryUser& user) {
  if (!user.switchNeeded) return true;
  // The temporary folders are the owner's only.
  bool ok = ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
  // The call stands left of "&& ok", so every chown is still tried after one fails, and the result
  // stays false.
  ok = ::chown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0 && ok;
  QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    ok = ::chown(QFile::encodeName(it.next()).constData(), user.uid, user.gid) == 0 && ok;
  }
  return ok;
}

std::vector<qint64> ProcessesRunning(const QString& executable) {
  std::vector<qint64> pids;
  // A path that does not exist canonicalises to empty, and then no process is looked for.
  const QString wanted = QFileInfo(executable).canonicalFilePath();
  if (wanted.isEmpty()) return pids;
  const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool number = false;
    // Entries of /proc that are not numbers are not processes and are skipped.
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    const QString target = QFile::symLinkTarget("/proc/" + entry + "/exe");
    // A script shows as its interpreter, with the script as its first argument.
    QFile commandLine("/proc/" + entry + "/cmdline");
    const QList<QByteArray> words = commandLine.open(QIODevice::ReadOnly)
                                        ? commandLine.readAll().split('\0')
                                        : QList<QByteArray>();
    const auto names = [&](int i) {
      return words.size() > i &&
             QFileInfo(QFile::decodeName(words[i])).canonicalFilePath() == wanted;
    };
    // A match on the exe link or on either of the first two command-line words, compared as
    // canonical paths, is enough.
    if (target == wanted || names(0) || names(1)) pids.push_back(pid);
  }
  return pids;
}

void KillAll(const std::vector<qint64>& pids) {
  // The result of kill is not checked, so ids that have ended meanwhile pass without notice.
  for (const qint64 pid : pids) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

QProcessEnvironment FrozenClock(const QString& dateTime, const QString& timeZone) {
  QProcessEnvironment environment;
  const QString library = QStringLiteral(DUALCLOCK_FAKETIME_LIBRARY);
  // The library path is fixed at build time; when it is empty or the file is absent the
  // environment is empty, which callers can test for.
  if (library.isEmpty() || !QFileInfo::exists(library)) return environment;
  environment.insert("LD_PRELOAD", library);
  environment.insert("FAKETIME", dateTime);  // without "@": the clock stands still
  environment.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
  environment.insert("TZ", timeZone);
  return environment;
}

long long WakeUps(qint64 pid) {
  long long total = 0;
  // Each thread has its own entry under /proc/PID/task, so the counts are summed over all threads;
  // a process that is gone gives 0.
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile status(tasks.filePath(task + "/status"));
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n')) {
      // mid(24) skips the 24 characters of "voluntary_ctxt_switches:"; an unreadable status file
      // is skipped.
      if (line.startsWith("voluntary_ctxt_switches:")) total += line.mid(24).trimmed().toLongLong();
    }
  }
  return total;
}

}  // namespace xharness
