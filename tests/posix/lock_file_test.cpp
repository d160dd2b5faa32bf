/*
 * Tests InstanceLock on paths in fresh temporary folders: Acquire takes the lock file at a path
 * and reports Acquired, HeldByOther or Error, ErrorText gives the reason, and Release drops the
 * lock and deletes the file. The cases cover a second holder, a stale file with content, paths
 * that cannot be created, things planted at the lock's name, and a file of another user. In every
 * refused case the test also checks that what was already there is left as it was.
 */
#include "core/lock_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

TEST(LockFile, OneHolderAtATimeAndTheFileGoesWithIt) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("clock.in1").toStdString();
  // Two objects in one process on the same path: the second is refused while the first holds it.
  InstanceLock first, second;
  ASSERT_EQ(first.Acquire(path), InstanceLock::Result::Acquired);
  EXPECT_TRUE(fs::exists(path));
  // The lock file stays empty while held.
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(second.Acquire(path), InstanceLock::Result::HeldByOther);
  EXPECT_TRUE(fs::exists(path));

  EXPECT_TRUE(first.Release());
  // Release deletes the file, and only after it may the second object acquire.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(second.Acquire(path), InstanceLock::Result::Acquired);
  EXPECT_TRUE(second.Release());
}

TEST(LockFile, TakesOverAFileNobodyHolds) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("clock.in1").toStdString();
  // A file left with content but no holder is taken over and truncated to zero bytes.
  std::ofstream(path) << "left behind";
  InstanceLock lock;
  ASSERT_EQ(lock.Acquire(path), InstanceLock::Result::Acquired);
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_TRUE(lock.Release());
  EXPECT_FALSE(fs::exists(path));
}

TEST(LockFile, ReportsWhyItCannotCreateTheFile) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath("clock.in1").toStdString();
  // A folder at the lock's path cannot be opened as a file.
  fs::create_directory(folder);
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(folder), InstanceLock::Result::Error);
  EXPECT_FALSE(lock.ErrorText().empty());

  std::ofstream(dir.filePath("file").toStdString()) << "x";
  InstanceLock under;
  EXPECT_EQ(under.Acquire(dir.filePath("file/clock.in1").toStdString()),
            InstanceLock::Result::Error);
  // Matching "ot a directory" accepts the message whether it starts with "Not" or "not".
  EXPECT_NE(under.ErrorText().find("ot a directory"), std::string::npos) << under.ErrorText();
}

// Anyone who can write the folder may put something at the lock file's name before a
// start: it is refused, and whatever it leads to is left alone.
TEST(LockFile, RefusesAnythingButAPlainFileOfItsOwn) {
  const std::string victimContent = "precious";
  const struct {
    const char* what;
    // Puts something at the lock's name; `reason` is text ErrorText must contain.
    std::function<void(const std::string& lock, const std::string& victim)> plant;
    const char* reason;
  } cases[] = {
      {"link to a file", [](auto& lock, auto& victim) { fs::create_symlink(victim, lock); },
       "symbolic link"},
      {"link to a missing file",
       [](auto& lock, auto& victim) {
         // The victim is removed first, so the link dangles and the check below can tell whether
         // Acquire created a file through it.
         fs::remove(victim);
         fs::create_symlink(victim, lock);
       },
       "symbolic link"},
      {"hard link", [](auto& lock, auto& victim) { fs::create_hard_link(victim, lock); },
       "hard links"},
      {"FIFO", [](auto& lock, auto&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
       "not a regular file"},
      {"folder", [](auto& lock, auto&) { fs::create_directory(lock); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string lock = dir.filePath("clock.in1").toStdString();
    const std::string victim = dir.filePath("victim").toStdString();
    std::ofstream(victim) << victimContent;
    c.plant(lock, victim);
    InstanceLock file;
    EXPECT_EQ(file.Acquire(lock), InstanceLock::Result::Error);
    EXPECT_NE(file.ErrorText().find(c.reason), std::string::npos) << file.ErrorText();
    // A dangling link must not have created its target; in every other case the victim's first
    // line must be unchanged.
    if (std::string(c.what) == "link to a missing file") {
      EXPECT_FALSE(fs::exists(victim)) << "created through the link";
    } else {
      std::ifstream in(victim);
      std::string content;
      std::getline(in, content);
      EXPECT_EQ(content, victimContent);
    }
  }
}

TEST(LockFile, RefusesAFileOfAnotherUser) {
  // Only root can hand a file to another owner.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  QTemporaryDir dir;
  const std::string lock = dir.filePath("clock.in1").toStdString();
  std::ofstream(lock) << "theirs";
  // Hands the file to another uid and gid.
  ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
  InstanceLock file;
  EXPECT_EQ(file.Acquire(lock), InstanceLock::Result::Error);
  EXPECT_NE(file.ErrorText().find("another user"), std::string::npos) << file.ErrorText();
  // Six bytes, the length of "theirs", so the refused file was not truncated.
  EXPECT_EQ(fs::file_size(lock), 6u);
}

}  // namespace
