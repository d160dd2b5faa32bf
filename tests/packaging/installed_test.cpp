// The program installed where its user cannot write: from `cmake --install` into a
// read-only prefix, and from the Debian package that CPack builds. Lock and settings then
// live in the user's own folder. Run as root, the program runs as nobody.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <vector>

#include "tests/support/xharness.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// A command's output, for failure messages.
QString Output(const xharness::CommandResult& run) {
  return QString::fromLocal8Bit(run.out + run.err);
}

void SetWritable(const fs::path& top, bool writable) {
  const auto change = [writable](const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    writable ? fs::perm_options::add : fs::perm_options::remove);
  };
  change(top);
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (!entry.is_symlink()) change(entry.path());
  }
}

// An installed tree, made read-only, and an ordinary user with a home of their own.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Reachable by nobody; QTemporaryDir makes it private.
    fs::permissions(dir_.path().toStdString(), fs::perms::owner_all | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec);
    home_ = dir_.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home_));
    if (AsNobody()) {
      ASSERT_EQ(::chown(home_.toLocal8Bit().constData(), kNobody, kNogroup), 0);
    }
  }
  void TearDown() override {
    if (!readOnly_.empty()) SetWritable(readOnly_, true);
  }

  static bool AsNobody() { return ::geteuid() == 0; }

  void MakeReadOnly(const QString& top) {
    readOnly_ = top.toStdString();
    SetWritable(readOnly_, false);
  }

  QString UserFolder() const { return home_ + "/.config/dualclock"; }

  // The user's environment: their own home, the default configuration folder.
  QProcessEnvironment UserEnvironment(QProcessEnvironment base) const {
    base.insert("HOME", home_);
    base.remove("XDG_CONFIG_HOME");
    return base;
  }

  // The program and its arguments as the ordinary user runs them. Variables in `own` are
  // set only after the change of user: libfaketime, preloaded into setpriv, would keep
  // root's shared memory and fail as nobody.
  QStringList AsUser(const QString& exe, const QStringList& arguments,
                     const QProcessEnvironment& own = {}) const {
    QStringList command;
    if (AsNobody()) {
      command << "setpriv" << QString("--reuid=%1").arg(kNobody)
              << QString("--regid=%1").arg(kNogroup) << "--clear-groups"
              << "--";
    }
    command << "env";
    for (const QString& key : own.keys()) command << key + "=" + own.value(key);
    return command << exe << arguments;
  }

  xharness::CommandResult RunAsUser(const QString& exe, const QStringList& arguments) const {
    const QStringList command = AsUser(exe, arguments);
    return xharness::Run(command.first(), command.mid(1),
                         UserEnvironment(QProcessEnvironment::systemEnvironment()), 20000);
  }

  // No argument: the lock goes into the user's folder (a stale one there is taken over and
  // removed; one held there ends the start untouched) and nothing into the program's.
  void ExpectTheLockInTheUsersFolder(const QString& exe) {
    const QString lock = UserFolder() + "/dualclock.in1";
    const QStringList before = QDir(QFileInfo(exe).path()).entryList(QDir::Files);

    xharness::CommandResult run = RunAsUser(exe, {});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << Output(run).toStdString();
    EXPECT_TRUE(Output(run).isEmpty()) << Output(run).toStdString();
    EXPECT_TRUE(QFileInfo(UserFolder()).isDir());
    EXPECT_FALSE(QFile::exists(lock));

    {
      QFile stale(lock);
      ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    // Left by the user's own earlier run.
    if (AsNobody()) {
      ASSERT_EQ(::chown(lock.toLocal8Bit().constData(), kNobody, kNogroup), 0);
    }
    const int fd = ::open(lock.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    run = RunAsUser(exe, {"/S"});
    ::close(fd);
    EXPECT_EQ(run.exitCode, 0) << Output(run).toStdString();
    EXPECT_TRUE(QFile::exists(lock)) << "a held lock in the user's folder was not respected";

    run = RunAsUser(exe, {});
    EXPECT_EQ(run.exitCode, 0) << Output(run).toStdString();
    EXPECT_FALSE(QFile::exists(lock)) << "a stale lock in the user's folder was not taken over";

    EXPECT_EQ(QDir(QFileInfo(exe).path()).entryList(QDir::Files), before);
  }

  QTemporaryDir dir_;
  QString home_;
  fs::path readOnly_;
};

QString Install(const QString& prefix, QString* output) {
  const xharness::CommandResult run =
      xharness::Run(DUALCLOCK_CMAKE, {"--install", DUALCLOCK_BUILD_DIR, "--prefix", prefix},
                    QProcessEnvironment::systemEnvironment(), 120000);
  *output = Output(run);
  return run.exitCode == 0 ? prefix + "/bin/dualclock" : QString();
}

TEST_F(Installed, WithoutWriteAccessToItsFolderItLocksInTheUsersFolder) {
  QString output;
  const QString exe = Install(dir_.filePath("prefix"), &output);
  ASSERT_FALSE(exe.isEmpty()) << output.toStdString();
  EXPECT_TRUE(QFile::exists(dir_.filePath("prefix/share/man/man1/dualclock.1.gz")));
  MakeReadOnly(dir_.filePath("prefix"));
  ExpectTheLockInTheUsersFolder(exe);
}

// Builds the Debian package into `folder`, as the README says; its path, or empty.
QString BuildPackage(const QString& folder, QString* output) {
  const xharness::CommandResult built = xharness::Run(
      DUALCLOCK_CPACK,
      {"-G", "DEB", "--config", DUALCLOCK_BUILD_DIR "/CPackConfig.cmake", "-B", folder},
      QProcessEnvironment::systemEnvironment(), 120000);
  *output = Output(built);
  const QStringList debs = QDir(folder).entryList({"*.deb"}, QDir::Files);
  if (built.exitCode != 0 || debs.size() != 1) return {};
  return folder + "/" + debs.first();
}

// The size an unpacked tree takes as dpkg counts it: each file's size rounded up to KiB,
// 1 KiB for a folder or a link.
qint64 InstalledKiB(const QString& root) {
  qint64 kib = 1;
  for (const auto& entry : fs::recursive_directory_iterator(root.toStdString())) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      kib += static_cast<qint64>((entry.file_size() + 1023) / 1024);
    } else {
      ++kib;
    }
  }
  return kib;
}

TEST_F(Installed, TheDebianPackageInstallsAProgramAnOrdinaryUserCanRun) {
  QString output;
  const QString deb = BuildPackage(dir_.filePath("packages"), &output);
  ASSERT_FALSE(deb.isEmpty()) << output.toStdString();
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

  const xharness::CommandResult depends =
      xharness::Run("dpkg-deb", {"--field", deb, "Depends"}, environment);
  ASSERT_EQ(depends.exitCode, 0) << Output(depends).toStdString();
  for (const char* needed : {"libqt6widgets6", "qt6-qpa-plugins", "libc6"}) {
    EXPECT_TRUE(depends.out.contains(needed)) << Output(depends).toStdString();
  }
  // Wayland needs Qt's plugin for it; the hosts are offered.
  const struct {
    const char* field;
    QStringList packages;
  } related[] = {{"Recommends", {"qt6-wayland", "fonts-dejavu-core"}},
                 {"Suggests", {"xscreensaver", "xautolock"}}};
  for (const auto& r : related) {
    const xharness::CommandResult field =
        xharness::Run("dpkg-deb", {"--field", deb, r.field}, environment);
    const QStringList listed = QString::fromLatin1(field.out.trimmed()).split(", ");
    for (const QString& package : r.packages) {
      EXPECT_TRUE(listed.contains(package)) << r.field << ": " << Output(field).toStdString();
    }
  }

  const QString root = dir_.filePath("root");
  const xharness::CommandResult unpacked =
      xharness::Run("dpkg-deb", {"--extract", deb, root}, environment);
  ASSERT_EQ(unpacked.exitCode, 0) << Output(unpacked).toStdString();
  const xharness::CommandResult size =
      xharness::Run("dpkg-deb", {"--field", deb, "Installed-Size"}, environment);
  EXPECT_EQ(size.out.trimmed().toLongLong(), InstalledKiB(root)) << Output(size).toStdString();
  const QStringList man = QDir(root + "/usr/share/man/man1").entryList({"dualclock*.1*"});
  EXPECT_EQ(man, QStringList({"dualclock-xscreensaver.1.gz", "dualclock.1.gz"}));
  // Where xscreensaver looks for its display modes and their descriptions.
  EXPECT_EQ(QFileInfo(root + "/usr/libexec/xscreensaver/dualclock").canonicalFilePath(),
            QFileInfo(root + "/usr/bin/dualclock").canonicalFilePath());
  // The README the man page sends its reader to, and the command that names the display
  // mode in the user's ~/.xscreensaver and takes it out again.
  EXPECT_TRUE(QFileInfo(root + "/usr/share/doc/dualclock/README.md.gz").isFile());
  EXPECT_TRUE(QFileInfo(root + "/usr/bin/dualclock-xscreensaver").isExecutable());
  QFile description(root + "/usr/share/xscreensaver/config/dualclock.xml");
  ASSERT_TRUE(description.open(QIODevice::ReadOnly));
  const QByteArray xml = description.readAll();
  EXPECT_TRUE(xml.contains("<screensaver name=\"dualclock\"")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<command arg=\"--root\"/>")) << xml.toStdString();
  MakeReadOnly(root);
  ExpectTheLockInTheUsersFolder(root + "/usr/bin/dualclock");
}

// At a display: the dialog saves into the user's folder, and the saver then shows what was
// saved there (hands of the saved offsets at a frozen clock).
TEST_F(Installed, TheDialogSavesForTheSaverInTheUsersFolder) {
  QString output;
  const QString exe = Install(dir_.filePath("prefix"), &output);
  ASSERT_FALSE(exe.isEmpty()) << output.toStdString();
  MakeReadOnly(dir_.filePath("prefix"));

  xharness::XServer x;
  QString error;
  ASSERT_TRUE(x.Start({800, 600}, &error)) << error.toStdString();
  const QStringList dialogCommand = AsUser(exe, {"/c"});
  xharness::Child dialog;
  ASSERT_TRUE(dialog.Start(dialogCommand.first(), dialogCommand.mid(1),
                           UserEnvironment(x.Environment()), home_));
  const QString window = xharness::FindWindow(x, "Bildschirmschoner-Einstellungen", 20000);
  ASSERT_FALSE(window.isEmpty()) << dialog.Output().toStdString();
  EXPECT_TRUE(QFile::exists(UserFolder() + "/dualclock.in1"));
  ASSERT_TRUE(xharness::RunOn(x, "xdotool", {"windowfocus", "--sync", window}).ok());
  ASSERT_TRUE(xharness::Key(x, "ctrl+a"));
  ASSERT_TRUE(xharness::Type(x, "INSTALLED"));
  ASSERT_TRUE(xharness::Key(x, "Tab"));
  ASSERT_TRUE(xharness::Key(x, "ctrl+a"));
  ASSERT_TRUE(xharness::Type(x, "3"));
  ASSERT_TRUE(xharness::Key(x, "Tab"));
  ASSERT_TRUE(xharness::Key(x, "ctrl+a"));
  ASSERT_TRUE(xharness::RunOn(x, "xdotool", {"type", "--", "-5"}).ok());
  ASSERT_TRUE(xharness::Key(x, "Return"));
  ASSERT_TRUE(dialog.WaitForExit(10000)) << "the dialog stayed open";
  EXPECT_EQ(dialog.ExitCode(), 0) << dialog.Output().toStdString();

  QFile settings(UserFolder() + "/dualclock.in1.ini");
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "nothing saved in the user's folder";
  EXPECT_EQ(settings.readAll(), QByteArray("INSTALLED\r\n3\r\n-5\r\n"));
  EXPECT_FALSE(QFile::exists(UserFolder() + "/dualclock.in1"));

  // 00:30:00 on the clock: LOCAL 3 hours on shows 03:30 (hour hand towards (+41, +11)),
  // UTC 5 hours back 19:30 (towards (-30, +30)); the defaults would show neither.
  const QProcessEnvironment frozen = xharness::FrozenClock("2026-01-01 00:30:00");
  ASSERT_FALSE(frozen.isEmpty()) << "libfaketime is missing";
  const QStringList saverCommand = AsUser(exe, {"/S"}, frozen);
  xharness::Child saver;
  ASSERT_TRUE(saver.Start(saverCommand.first(), saverCommand.mid(1),
                          UserEnvironment(x.Environment()), home_));
  ASSERT_FALSE(xharness::FindWindow(x, "Hauptwin", 20000).isEmpty())
      << "running: " << saver.Running() << " " << saver.Output().toStdString();

  const QRgb yellow = qRgb(255, 255, 0);
  const std::vector<QPoint> hourHands = {QPoint(488, 487) + QPoint(29, 8),
                                         QPoint(688, 487) + QPoint(-21, 21)};
  const auto handsThere = [&](const QImage& shot) {
    for (const QPoint& p : hourHands) {
      if (!xharness::ColourNear(shot, p, yellow, 1)) return false;
    }
    return true;
  };
  const QImage shot = xharness::ScreenshotWhere(x, handsThere, 10000);
  EXPECT_TRUE(handsThere(shot)) << "the saver does not show the offsets saved in the user's folder";

  ASSERT_TRUE(xharness::Key(x, "Escape"));
  ASSERT_TRUE(saver.WaitForExit(5000));
  EXPECT_EQ(saver.ExitCode(), 0) << saver.Output().toStdString();
  EXPECT_FALSE(QFile::exists(UserFolder() + "/dualclock.in1"));
}

// Two builds of one tree, some seconds apart, give the same file: every time stamp in it is
// the changelog's.
TEST(DebianPackage, TwoBuildsOfOneTreeAreTheSameFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString output;
  const QString first = BuildPackage(dir.filePath("first"), &output);
  ASSERT_FALSE(first.isEmpty()) << output.toStdString();
  QThread::sleep(2);
  const QString second = BuildPackage(dir.filePath("second"), &output);
  ASSERT_FALSE(second.isEmpty()) << output.toStdString();
  QFile a(first);
  QFile b(second);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_TRUE(a.readAll() == b.readAll()) << "the two packages differ";

  // The newest changelog entry's time, as dpkg-deb lists times in UTC.
  QFile changelog(DUALCLOCK_SOURCE_DIR "/packaging/debian/changelog");
  ASSERT_TRUE(changelog.open(QIODevice::ReadOnly));
  QString signature;
  while (signature.isEmpty() && !changelog.atEnd()) {
    const QString line = QString::fromUtf8(changelog.readLine());
    if (line.startsWith(" -- ")) signature = line.section(">  ", 1).trimmed();
  }
  const QDateTime stamp = QDateTime::fromString(signature, Qt::RFC2822Date);
  ASSERT_TRUE(stamp.isValid()) << signature.toStdString();
  const QString expected = " " + stamp.toUTC().toString("yyyy-MM-dd HH:mm") + " ";
  QProcessEnvironment utc = QProcessEnvironment::systemEnvironment();
  utc.insert("TZ", "UTC0");
  const xharness::CommandResult listed = xharness::Run("dpkg-deb", {"--contents", first}, utc);
  ASSERT_TRUE(listed.ok());
  for (const QByteArray& line : listed.out.split('\n')) {
    if (line.isEmpty()) continue;
    EXPECT_TRUE(QString::fromUtf8(line).contains(expected)) << line.toStdString();
  }
}

}  // namespace
