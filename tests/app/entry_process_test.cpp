// Runs the built program, copied into a fresh folder, as a screen-saver host would.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "tests/support/silent_socket.h"

namespace {

namespace fs = std::filesystem;

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Install("dualclock");
  }
  void Install(const char* name) {
    exe_ = dir_.filePath(name);
    fs::copy_file(DUALCLOCK_EXE, exe_.toStdString(), fs::copy_options::overwrite_existing);
    // The program for what needs Qt, beside it as in the build tree.
    fs::copy_file(fs::path(DUALCLOCK_EXE).parent_path() / "dualclock-qt",
                  dir_.filePath("dualclock-qt").toStdString(),
                  fs::copy_options::overwrite_existing);
  }
  std::string InDir(const char* name) const { return dir_.filePath(name).toStdString(); }

  struct Run {
    int exitCode = -1;
    QString stdErr;
    QString stdOut;
  };
  Run Start(const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) const {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(exe_);
    process.setArguments(args);
    process.setWorkingDirectory(dir_.path());
    process.start();
    EXPECT_TRUE(process.waitForFinished(20000)) << "still running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()),
            QString::fromLocal8Bit(process.readAllStandardOutput())};
  }

  // --help names the user's folder as the files' place, not the program's.
  void ExpectFilesInTheUsersFolder() const {
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    const Run help = Start({"--help"}, env);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.stdOut.contains(config.path() + "/dualclock/dualclock.in1.ini"))
        << help.stdOut.toStdString();
  }

  QTemporaryDir dir_;
  QString exe_;
};

TEST_F(EntryTest, WithoutAKnownSwitchItLeavesNoLockFileAndExitsZero) {
  for (const QStringList& args : {QStringList{}, {"/p", "1234"}, {"/S:123"}, {"/x"}}) {
    const Run run = Start(args);
    EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString();
    EXPECT_TRUE(run.stdErr.isEmpty()) << run.stdErr.toStdString();
    EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
  }
}

TEST_F(EntryTest, ALockHeldByARunningInstanceEndsASecondStartUntouched) {
  const std::string lock = InDir("dualclock.in1");
  std::ofstream(lock) << "held";
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  for (const QStringList& args : {QStringList{}, {"/S"}, {"/c"}}) {
    const Run run = Start(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.stdErr.isEmpty()) << run.stdErr.toStdString();
  }
  ::close(fd);
  std::ifstream in(lock);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "held");
}

TEST_F(EntryTest, AStaleLockFileIsTakenOver) {
  std::ofstream(InDir("dualclock.in1")) << "";
  EXPECT_EQ(Start({}).exitCode, 0);
  EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
}

TEST_F(EntryTest, TheLockFileIsNamedAfterTheExecutablesOwnName) {
  Install("clock.scr");
  std::ofstream(InDir("clock.in1")) << "";  // proves the name by being taken over
  EXPECT_EQ(Start({}).exitCode, 0);
  EXPECT_FALSE(fs::exists(InDir("clock.in1")));
}

TEST_F(EntryTest, ALockFileThatCannotBeCreatedIsReportedWithStatusOne) {
  fs::create_directory(InDir("dualclock.in1"));
  const Run run = Start({"/S"});
  EXPECT_EQ(run.exitCode, 1);
  const QStringList lines = run.stdErr.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 1) << run.stdErr.toStdString();
  EXPECT_TRUE(lines[0].contains(QString::fromStdString(InDir("dualclock.in1"))))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains("Is a directory")) << lines[0].toStdString();
}

// The one line of a run that failed, checked for what it must name.
void ExpectOneLine(const QString& stdErr, const std::vector<std::string>& parts) {
  const QStringList lines = stdErr.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 1) << stdErr.toStdString();
  for (const std::string& part : parts) {
    EXPECT_TRUE(lines[0].contains(QString::fromStdString(part))) << lines[0].toStdString();
  }
}

TEST_F(EntryTest, ALinkAtTheLockFilesNameIsRefusedAndItsTargetLeftAlone) {
  std::ofstream(InDir("victim")) << "precious";
  fs::create_symlink(InDir("victim"), InDir("dualclock.in1"));
  fs::create_symlink(InDir("missing"), InDir("other.in1"));
  for (const char* name : {"dualclock", "other"}) {
    SCOPED_TRACE(name);
    Install(name);
    const Run run = Start({});  // even with no argument
    EXPECT_EQ(run.exitCode, 1);
    ExpectOneLine(run.stdErr, {InDir(name) + ".in1", "symbolic link"});
  }
  std::ifstream in(InDir("victim"));
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "precious");
  EXPECT_FALSE(fs::exists(InDir("missing")));
}

// Without a display the saver and the dialog say so in one plain line, and clean up.
TEST_F(EntryTest, NoDisplayIsOnePlainLineAndStatusOne) {
  const QString runtime = dir_.path();
  const struct {
    const char* display;
    const char* wayland;
    const char* platform;
    std::string said;
  } cases[] = {
      {nullptr, nullptr, nullptr, "dualclock: no display: DISPLAY and WAYLAND_DISPLAY are not set"},
      {":97", nullptr, nullptr, "dualclock: cannot connect to display :97"},
      {":97", nullptr, "xcb", "dualclock: cannot connect to display :97"},
      {nullptr, "wayland-97", "wayland", "dualclock: cannot connect to Wayland display wayland-97"},
  };
  for (const auto& c : cases) {
    for (const char* mode : {"/S", "/c"}) {
      SCOPED_TRACE(c.said + " " + mode);
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
      if (c.display != nullptr) env.insert("DISPLAY", c.display);
      if (c.wayland != nullptr) env.insert("WAYLAND_DISPLAY", c.wayland);
      if (c.platform != nullptr) env.insert("QT_QPA_PLATFORM", c.platform);
      env.insert("XDG_RUNTIME_DIR", runtime);
      const Run run = Start({mode}, env);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.stdErr.trimmed().toStdString(), c.said);
      EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
    }
  }
}

// A display that accepts the connection and never answers bounds the start: one line,
// status 1 and the lock removed, within a few seconds.
TEST_F(EntryTest, ADisplayThatNeverAnswersEndsTheStartWithinAFewSeconds) {
  xharness::SilentSocket silentX;
  const std::string display = silentX.ListenAsXDisplay();
  ASSERT_FALSE(display.empty());
  xharness::SilentSocket silentWayland;
  const std::string socket = InDir("wayland-silent");
  ASSERT_TRUE(silentWayland.ListenAt(socket));
  const struct {
    const char* what;
    std::string display;
    std::string wayland;
    const char* platform;
  } cases[] = {
      {"X11", display, "", nullptr},
      {"X11 named", display, "", "xcb"},
      {"Wayland", "", socket, "wayland"},
      {"Wayland by the environment", "", socket, nullptr},
  };
  for (const auto& c : cases) {
    for (const char* mode : {"/S", "/c"}) {
      SCOPED_TRACE(std::string(c.what) + " " + mode);
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
      if (!c.display.empty()) env.insert("DISPLAY", QString::fromStdString(c.display));
      if (!c.wayland.empty()) env.insert("WAYLAND_DISPLAY", QString::fromStdString(c.wayland));
      if (c.platform != nullptr) env.insert("QT_QPA_PLATFORM", c.platform);
      env.insert("XDG_RUNTIME_DIR", dir_.path());
      QElapsedTimer took;
      took.start();
      const Run run = Start({mode}, env);
      EXPECT_LT(took.elapsed(), 12000);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.stdErr.trimmed().toStdString(),
                "dualclock: the display did not answer within 5 seconds");
      EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
    }
  }
}

// Help is printed whether or not another instance holds the lock, and leaves a lock file,
// stale or held, untouched.
TEST_F(EntryTest, HelpPrintsSwitchesFilesAndStatusesOnStandardOutput) {
  const std::string lock = InDir("dualclock.in1");
  const QString needed[] = {
      "/S", "/C", "--root", "-root", "--window-id ID", "-window-id ID", "XSCREENSAVER_WINDOW",
      "--caption TEXT", "--local-offset N", "--utc-offset N|auto", "~/.config/dualclock/",
      "$XDG_CONFIG_HOME/dualclock/", "writable by you and not by everyone",
      // This copy's own files.
      QString::fromStdString(lock), QString::fromStdString(lock + ".ini"),
      "0  normal end, also when another instance holds the lock",
      "1  the lock file cannot be created or removed", "no display", "went away",
      // The way in and out of xscreensaver's list, and what the UTC face shows.
      "dualclock-xscreensaver add", "dualclock-xscreensaver remove",
      "UTC, Coordinated Universal Time unless the settings file pins it"};
  for (const bool held : {false, true}) {
    for (const char* argument : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(argument) + (held ? ", lock held" : ", stale lock"));
      std::ofstream(lock) << "";
      const int fd = held ? ::open(lock.c_str(), O_RDONLY | O_CLOEXEC) : -1;
      if (held) {
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
      }
      const Run run = Start({argument});
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_TRUE(run.stdErr.isEmpty()) << run.stdErr.toStdString();
      for (const QString& text : needed) {
        EXPECT_TRUE(run.stdOut.contains(text)) << "missing: " << text.toStdString();
      }
      // A terminal's width, but for this copy's own paths, which are as long as they are.
      for (const QString& line : run.stdOut.split('\n')) {
        if (line.contains(QString::fromStdString(lock))) continue;
        EXPECT_LE(line.size(), 80) << line.toStdString();
      }
      EXPECT_TRUE(fs::exists(lock));
      if (fd >= 0) ::close(fd);
    }
  }
}

// Asking about the program touches no file and no folder: a folder at the lock file's name
// does not stop the answer, and the user's folder is named but not made.
TEST_F(EntryTest, HelpAndVersionAnswerBeforeAnyFileIsTouched) {
  fs::create_directory(InDir("dualclock.in1"));
  QTemporaryDir config;
  const std::string userFolder = config.filePath("dualclock").toStdString();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  const struct {
    const char* argument;
    bool shared;  // the program's folder writable by everyone: files in the user's folder
    std::string said;
  } cases[] = {
      {"--help", false, InDir("dualclock.in1.ini")},
      {"-h", false, InDir("dualclock.in1.ini")},
      {"--help", true, userFolder + "/dualclock.in1.ini"},
      {"--version", false, "dualclock 1.0"},
      {"--version", true, "dualclock 1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + (c.shared ? " in a shared folder" : ""));
    fs::permissions(dir_.path().toStdString(), c.shared ? fs::perms::all : fs::perms::owner_all);
    const Run run = Start({c.argument}, env);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.stdErr.isEmpty()) << run.stdErr.toStdString();
    EXPECT_TRUE(run.stdOut.contains(QString::fromStdString(c.said))) << run.stdOut.toStdString();
    EXPECT_TRUE(fs::is_directory(InDir("dualclock.in1")));
    EXPECT_FALSE(fs::exists(userFolder));
  }
}

// An answer that cannot be written is a failure, said on standard error.
TEST_F(EntryTest, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    QProcess process;
    process.setProgram(exe_);
    process.setArguments({argument});
    process.setStandardOutputFile("/dev/full");
    process.start();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    ExpectOneLine(QString::fromLocal8Bit(process.readAllStandardError()),
                  {"dualclock: cannot write to standard output", std::strerror(ENOSPC)});
  }
}

// A folder everyone can write is shared with strangers: the files go to the user's folder.
TEST_F(EntryTest, WhenTheUsersFolderCannotBeMadeTheMessageNamesIt) {
  fs::permissions(dir_.path().toStdString(), fs::perms::all);
  std::ofstream(InDir("plain")) << "";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(InDir("plain")));
  const Run run = Start({}, env);
  EXPECT_EQ(run.exitCode, 1);
  ExpectOneLine(run.stdErr,
                {"cannot create folder " + InDir("plain") + "/dualclock", std::strerror(ENOTDIR)});
  EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
}

// Where someone else can plant links at its files' names, the program keeps no files: a
// folder a group shares goes to the user's folder; with no home at all (no HOME, no
// passwd entry) in a folder everyone can write, it says so and keeps none.
TEST_F(EntryTest, NoFilesWhereOthersCanPlantLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to share the folder and to run as others";
  const group* users = ::getgrnam("users");
  ASSERT_NE(users, nullptr);
  const std::string folder = dir_.path().toStdString();
  std::ofstream(InDir("victim")) << "one\ntwo\nthree\nfour\nfive\n";
  fs::create_symlink(InDir("victim"), InDir("dualclock.in1.ini"));
  ASSERT_EQ(::lchown(InDir("dualclock.in1.ini").c_str(), 65534, users->gr_gid), 0);

  // Shared by a group: the user's own folder holds the files.
  ASSERT_EQ(::chown(folder.c_str(), 0, users->gr_gid), 0);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid |
                              fs::perms::others_read | fs::perms::others_exec);
  ExpectFilesInTheUsersFolder();

  // An account without a home, in a folder everyone can write.
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
  for (const char* argument : {"--help", ""}) {
    SCOPED_TRACE(argument);
    QProcess process;
    QProcessEnvironment homeless = QProcessEnvironment::systemEnvironment();
    homeless.remove("HOME");
    homeless.remove("XDG_CONFIG_HOME");
    process.setProcessEnvironment(homeless);
    process.setWorkingDirectory(dir_.path());
    process.setProgram("setpriv");
    process.setArguments(
        {"--reuid=54321", "--regid=54321", "--clear-groups", exe_, QString(argument)});
    process.start();
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    if (*argument != '\0') {
      EXPECT_EQ(process.exitCode(), 0);
      EXPECT_TRUE(out.contains("none: there is no home folder")) << out.toStdString();
      EXPECT_FALSE(out.contains(QString::fromStdString(InDir("dualclock.in1"))));
    } else {
      EXPECT_EQ(process.exitCode(), 1);
      ExpectOneLine(err, {"dualclock: no place for the lock and settings files: no home folder"});
    }
  }
  EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
  std::ifstream in(InDir("victim"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo\nthree\nfour\nfive\n");
}

// An access list that lets another user write the program's folder shares it, even where
// the group bits (the list's mask) pass for the user's private group.
TEST_F(EntryTest, AFolderAnAccessListSharesKeepsNoFilesBesideTheProgram) {
  fs::permissions(dir_.path().toStdString(), fs::perms::owner_all | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
  QProcess setfacl;
  setfacl.start("setfacl", {"-m", "u:65534:rwx", dir_.path()});
  ASSERT_TRUE(setfacl.waitForFinished(10000));
  ASSERT_EQ(setfacl.exitCode(), 0) << setfacl.readAllStandardError().toStdString();
  ExpectFilesInTheUsersFolder();
}

// Root can write /usr/bin, yet files there would outlive the package. A private mount
// namespace puts a copy in a system folder without touching the real one.
TEST_F(EntryTest, ACopyInASystemFolderKeepsItsFilesInTheUsersFolderEvenForRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount in a namespace of its own";
  QTemporaryDir config;
  const std::string userFolder = config.filePath("dualclock").toStdString();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProgram("unshare");
  process.setArguments({"--mount", "--propagation", "private", "sh", "-c",
                        "mount -t tmpfs tmpfs /opt || exit 99; mkdir /opt/clock &&"
                        " cp \"$1\" /opt/clock/dualclock && /opt/clock/dualclock --help &&"
                        " /opt/clock/dualclock && ls -A /opt/clock",
                        "sh", exe_});
  process.start();
  ASSERT_TRUE(process.waitForFinished(20000));
  if (process.exitCode() == 99) GTEST_SKIP() << "no mount namespace here";
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QString::fromStdString(userFolder + "/dualclock.in1.ini")))
      << out.toStdString();
  EXPECT_FALSE(out.contains("/opt/clock/dualclock.in1")) << out.toStdString();
  EXPECT_TRUE(out.endsWith("\ndualclock\n")) << "beside it: " << out.toStdString();
  EXPECT_TRUE(fs::is_directory(userFolder));
}

// Without HOME the account's home counts, never "/.config". nobody's home does not exist.
TEST_F(EntryTest, WithoutHomeTheAccountsHomeIsUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  fs::permissions(dir_.path().toStdString(), fs::perms::all);
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("HOME");
  env.remove("XDG_CONFIG_HOME");
  process.setProcessEnvironment(env);
  process.setProgram("setpriv");
  process.setArguments({"--reuid=nobody", "--regid=nogroup", "--clear-groups", exe_});
  process.start();
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitCode(), 1);
  ExpectOneLine(QString::fromLocal8Bit(process.readAllStandardError()),
                {"cannot create folder " + std::string(nobody->pw_dir) + "/.config/dualclock"});
}

}  // namespace

namespace {

// Window modes run on Qt's offscreen platform here: no display needed to hold the lock.
class RunningEntryTest : public EntryTest {
 protected:
  std::unique_ptr<QProcess> Launch(
      const QString& mode, QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
      const std::function<void()>& inChild = {}) const {
    auto process = std::make_unique<QProcess>();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(env);
    if (inChild) process->setChildProcessModifier(inChild);
    process->setProgram(exe_);
    process->setArguments({mode});
    process->setWorkingDirectory(dir_.path());
    process->start();
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }
  // True once some process holds the lock on the lock file.
  bool LockHeld(const std::string& lock) const {
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
  }
  bool WaitForLock() const { return WaitForLock(InDir("dualclock.in1")); }
  bool WaitForLock(const std::string& lock) const {
    for (int i = 0; i < 200 && !LockHeld(lock); ++i) QThread::msleep(50);
    return LockHeld(lock);
  }
  void Stop(QProcess& process) const {
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }
};

TEST_F(RunningEntryTest, TerminationSignalsCloseTheWindowCleanly) {
  const struct {
    const char* mode;
    int signal;
  } cases[] = {{"/S", SIGTERM}, {"/S", SIGINT}, {"/S", SIGHUP}, {"/c", SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " signal " + std::to_string(c.signal));
    auto process = Launch(c.mode);
    ASSERT_TRUE(WaitForLock());
    QThread::msleep(300);  // let the window come up
    ASSERT_EQ(process->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(process->processId()), c.signal);
    ASSERT_TRUE(process->waitForFinished(10000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
  }
}

// Ended without a chance to clean up (the toolkit's _exit(1) when the Wayland compositor
// dies, SIGKILL, a crash), the program still leaves no lock file behind.
TEST_F(RunningEntryTest, ALockFileOutlivesNoWayOfEnding) {
  for (const char* mode : {"/S", "/c"}) {
    SCOPED_TRACE(mode);
    auto process = Launch(mode);
    ASSERT_TRUE(WaitForLock());
    QThread::msleep(300);  // the toolkit running, with its threads
    ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
    ASSERT_TRUE(process->waitForFinished(10000));
    for (int i = 0; i < 100 && fs::exists(InDir("dualclock.in1")); ++i) QThread::msleep(20);
    EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
  }
}

// As xautolock starts its locker: standard output and error closed. The saver must run on,
// whatever it or the toolkit writes to standard error meanwhile.
TEST_F(RunningEntryTest, StartedWithStandardStreamsClosedItRuns) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("XDG_RUNTIME_DIR");  // the toolkit warns about it on standard error
  auto process = Launch("/S", env, [] {
    ::close(1);
    ::close(2);
  });
  ASSERT_TRUE(WaitForLock());
  EXPECT_FALSE(process->waitForFinished(1500)) << "ended by itself";
  Stop(*process);
  EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
}

// A folder everyone can write is shared with strangers, who could plant links or FIFOs at
// the files' names: both files go to the user's own folder instead.
TEST_F(RunningEntryTest, InAFolderEveryoneCanWriteTheFilesGoToTheUsersFolder) {
  fs::permissions(dir_.path().toStdString(), fs::perms::all | fs::perms::sticky_bit);
  QTemporaryDir config;
  const std::string userFolder = config.filePath("dualclock").toStdString();
  // The stranger's link at the settings name must not be what the saver reads.
  fs::create_symlink("/etc/passwd", InDir("dualclock.in1.ini"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  auto process = Launch("/S", env);
  ASSERT_TRUE(WaitForLock(userFolder + "/dualclock.in1"));
  EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
  Stop(*process);
  EXPECT_FALSE(fs::exists(userFolder + "/dualclock.in1"));
}

// User A's own link at the settings name leads through a link of user B's to A's private
// file: the dialog shows the defaults, one line says why, and the file stays as it was.
TEST_F(RunningEntryTest, ASettingsFileReachedThroughAnotherUsersLinkIsNotRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
  constexpr uid_t A = 54321, B = 65534;
  const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  QTemporaryDir other;
  for (const QTemporaryDir* d : {&dir_, &other}) fs::permissions(d->path().toStdString(), open);
  ASSERT_EQ(::chown(dir_.path().toLocal8Bit().constData(), A, A), 0);
  ASSERT_EQ(::chown(other.path().toLocal8Bit().constData(), B, B), 0);
  std::ofstream(InDir("private")) << "A-PRIVATE-LINE1\nsecret\n";
  ASSERT_EQ(::chown(InDir("private").c_str(), A, A), 0);
  const std::string hop = other.filePath("hop").toStdString();
  fs::create_symlink(InDir("private"), hop);
  ASSERT_EQ(::lchown(hop.c_str(), B, B), 0);
  fs::create_symlink(hop, InDir("dualclock.in1.ini"));
  ASSERT_EQ(::lchown(InDir("dualclock.in1.ini").c_str(), A, A), 0);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("XDG_RUNTIME_DIR");  // root's, not A's
  auto process = Launch("/c", env, [] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(A) != 0 || ::setuid(A) != 0) ::_exit(3);
  });
  ASSERT_TRUE(WaitForLock());
  Stop(*process);
  ExpectOneLine(QString::fromLocal8Bit(process->readAllStandardError()),
                {"dualclock: settings file " + InDir("dualclock.in1.ini") +
                 " is neither read nor written: it leads through " + hop +
                 ", a symbolic link that belongs to another user"});
  std::ifstream in(InDir("private"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "A-PRIVATE-LINE1\nsecret\n");
}

TEST_F(RunningEntryTest, OfStartsAtTheSameMomentExactlyOneRuns) {
  std::vector<std::unique_ptr<QProcess>> starts;
  for (int i = 0; i < 4; ++i) starts.push_back(Launch(i % 2 ? "/S" : "/c"));
  ASSERT_TRUE(WaitForLock());
  // QProcess learns of an exit only while waiting on it.
  for (auto& p : starts) p->waitForFinished(1000);
  int running = 0;
  QProcess* survivor = nullptr;
  for (auto& p : starts) {
    if (p->state() == QProcess::Running) {
      ++running;
      survivor = p.get();
    } else {
      EXPECT_EQ(p->exitCode(), 0);
    }
  }
  ASSERT_EQ(running, 1);
  ::kill(static_cast<pid_t>(survivor->processId()), SIGTERM);
  ASSERT_TRUE(survivor->waitForFinished(10000));
  EXPECT_EQ(survivor->exitCode(), 0);
  EXPECT_FALSE(fs::exists(InDir("dualclock.in1")));
}

}  // namespace
