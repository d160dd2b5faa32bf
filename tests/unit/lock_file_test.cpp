/*
 * Exercises LockFile directly: Acquire creates the file, or takes over an unheld one, and leaves
 * it empty, and a second holder gets HeldByOther. Release deletes the file, and a file that cannot
 * be created yields Error with a reason in ErrorText.
 */
#include "platform/lock_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(LockFile, OneHolderAtATimeAndTheFileGoesWithIt) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("clock.in1").toStdString();
  LockFile first, second;
  ASSERT_EQ(first.Acquire(path), LockFile::Result::Acquired);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  // Two LockFile objects in one process still exclude each other.
  EXPECT_EQ(second.Acquire(path), LockFile::Result::HeldByOther);
  EXPECT_TRUE(fs::exists(path));

  EXPECT_TRUE(first.Release());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(second.Acquire(path), LockFile::Result::Acquired);
  EXPECT_TRUE(second.Release());
}

TEST(LockFile, TakesOverAFileNobodyHolds) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("clock.in1").toStdString();
  std::ofstream(path) << "left behind";
  LockFile lock;
  ASSERT_EQ(lock.Acquire(path), LockFile::Result::Acquired);
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_TRUE(lock.Release());
  EXPECT_FALSE(fs::exists(path));
}

TEST(LockFile, ReportsWhyItCannotCreateTheFile) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath("clock.in1").toStdString();
  fs::create_directory(folder);
  LockFile lock;
  EXPECT_EQ(lock.Acquire(folder), LockFile::Result::Error);
  EXPECT_FALSE(lock.ErrorText().empty());

  std::ofstream(dir.filePath("file").toStdString()) << "x";
  LockFile under;
  EXPECT_EQ(under.Acquire(dir.filePath("file/clock.in1").toStdString()), LockFile::Result::Error);
  // "ot a directory" matches the system's message whatever the case of its first letter.
  EXPECT_NE(under.ErrorText().find("ot a directory"), std::string::npos) << under.ErrorText();
}

}  // namespace
