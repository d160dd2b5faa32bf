#include "core/settings_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>
#include <vector>

#include "core/settings_format.h"

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::string File() const { return dir_.filePath("clock.in1.ini").toStdString(); }
  void Write(const std::string& content) const {
    std::ofstream(File(), std::ios::binary) << content;
  }
  std::string Read() const {
    std::ifstream in(File(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  SettingsRecord Load() const { return ReadSettingsFile(File()); }
  SaveResult Save(std::string caption, std::string local, std::string utc) const {
    return WriteSettingsFile(File(), {std::move(caption), std::move(local), std::move(utc)});
  }

  QTemporaryDir dir_;
};

// Anything but a regular file of a sane size holds nothing, at once: a FIFO would wait for a
// writer for ever, a device or a huge file would be read without end.
TEST_F(SettingsFileTest, UnreadableSettingsHoldNothing) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"no file", [](const std::string&) {}},
      {"folder", [](const std::string& f) { fs::create_directory(f); }},
      {"FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
      {"socket",
       [](const std::string& f) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(f.size(), sizeof address.sun_path);
         f.copy(address.sun_path, f.size());
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       }},
      {"2 GB sparse file",
       [](const std::string& f) {
         std::ofstream(f) << "BIG\r\n1\r\n2\r\n";
         fs::resize_file(f, std::uintmax_t{2} << 30);
       }},
      {"one byte over the limit",
       [](const std::string& f) {
         std::ofstream(f) << "BIG\r\n1\r\n2\r\n";
         fs::resize_file(f, SettingsFileLimit + 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(File());
    c.make(File());
    EXPECT_EQ(Load(), SettingsRecord{});
  }
}

TEST_F(SettingsFileTest, AFileOfExactlyTheLimitIsRead) {
  std::ofstream(File()) << "X";
  std::filesystem::resize_file(File(), SettingsFileLimit);
  const SettingsRecord record = Load();
  ASSERT_TRUE(record.caption.has_value());
  EXPECT_EQ(record.caption->size(), SettingsFileLimit);
}

// A link the user made at the name is theirs: read through, and saving replaces its target.
TEST_F(SettingsFileTest, ALinkAtTheNameIsFollowed) {
  namespace fs = std::filesystem;
  const std::string target = dir_.filePath("elsewhere.ini").toStdString();
  std::ofstream(target) << "LINKED\r\n4\r\n";
  fs::create_symlink("elsewhere.ini", File());
  EXPECT_EQ(Load(), (SettingsRecord{"LINKED", "4", std::nullopt}));
  ASSERT_TRUE(Save("NEW", "1", "2").ok);
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(Read(), "NEW\r\n1\r\n2\r\n");
}

// Another user's link at the name, planted in a folder both can write, is neither read
// nor written through: the file it names stays as it was.
TEST_F(SettingsFileTest, AnotherUsersLinkAtTheNameIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  namespace fs = std::filesystem;
  const std::string victim = dir_.filePath("notes.txt").toStdString();
  const std::string notes = "line 1\nline 2\nline 3\nline 4\nline 5\n";
  std::ofstream(victim) << notes;
  fs::create_symlink(victim, File());
  ASSERT_EQ(::lchown(File().c_str(), 65534, 65534), 0);
  EXPECT_EQ(Load(), SettingsRecord{});
  const SaveResult saved = Save("NEW", "1", "2");
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, "it is a symbolic link that belongs to another user");
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), notes);
  EXPECT_TRUE(fs::is_symlink(File()));
}

// A chain of links is followed only while every link in it, and every folder holding one,
// belongs to the user or root and nobody else can write it: any other could be turned at
// the user's own private file, which a save would then replace. Run as user A (54321)
// beside user B (65534) and root.
TEST(SettingsFileLinks, AChainIsFollowedOnlyThroughTheUsersOwnLinksAndFolders) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links and folders to others";
  namespace fs = std::filesystem;
  constexpr uid_t A = 54321, B = 65534, Root = 0;
  const struct {
    const char* what;
    // Links made in order: where, to what, whose. "a/" is A's folder, "b/" B's, "r/"
    // root's, "s/" one everyone can write, "acl/" A's with B allowed to write by its
    // access list; a/private is the file A wants kept.
    std::vector<std::tuple<const char*, const char*, uid_t>> links;
    bool followed;
    const char* refusal;  // part of the reason
  } cases[] = {
      {"A's link to a link of B's",
       {{"b/hop", "../a/private", B}, {"a/dualclock.in1.ini", "../b/hop", A}},
       false,
       "b/hop, a symbolic link that belongs to another user"},
      {"A's link to A's link in a folder everyone can write",
       {{"s/hop", "../a/private", A}, {"a/dualclock.in1.ini", "../s/hop", A}},
       false,
       "s/hop, a symbolic link in a folder others can write"},
      {"A's link to A's link in a folder an access list shares",
       {{"acl/hop", "../a/private", A}, {"a/dualclock.in1.ini", "../acl/hop", A}},
       false,
       "acl/hop, a symbolic link in a folder others can write"},
      {"A's link through B's link to a folder",
       {{"b/folder", "../a", B}, {"a/dualclock.in1.ini", "../b/folder/private", A}},
       false,
       "b/folder, a symbolic link that belongs to another user"},
      {"B's link at the name",
       {{"a/dualclock.in1.ini", "private", B}},
       false,
       "it is a symbolic link that belongs to another user"},
      {"a link to itself",
       {{"a/dualclock.in1.ini", "dualclock.in1.ini", A}},
       false,
       "symbolic links"},
      {"A's own links only",
       {{"a/sub/hop2", "../private", A},
        {"a/hop1", "sub/hop2", A},
        {"a/dualclock.in1.ini", "hop1", A}},
       true,
       ""},
      {"root's links in root's folder",
       {{"r/hop", "../a/private", Root}, {"a/dualclock.in1.ini", "../r/hop", Root}},
       true,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const auto folder = [&](const char* name, uid_t owner, fs::perms mode) {
      fs::create_directories(base + "/" + name);
      ASSERT_EQ(::chown((base + "/" + name).c_str(), owner, owner), 0);
      fs::permissions(base + "/" + name, mode);
    };
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(base, open);
    folder("a", A, open);
    folder("a/sub", A, open);
    folder("b", B, open);
    folder("r", Root, open);
    folder("s", Root, fs::perms::all | fs::perms::sticky_bit);
    folder("acl", A, open);
    ASSERT_EQ(std::system(("setfacl -m u:65534:rwx " + base + "/acl").c_str()), 0);
    const std::string kept = base + "/a/private";
    std::ofstream(kept) << "A-PRIVATE-LINE1\nsecret\n";
    ASSERT_EQ(::chown(kept.c_str(), A, A), 0);
    for (const auto& [at, to, owner] : c.links) {
      fs::create_symlink(to, base + "/" + at);
      ASSERT_EQ(::lchown((base + "/" + at).c_str(), owner, owner), 0);
    }

    // As A: what a read gives, and whether a save went through and why not.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(channel[0]);
      if (setgroups(0, nullptr) != 0 || setgid(A) != 0 || setuid(A) != 0) _exit(3);
      const std::string name = base + "/a/dualclock.in1.ini";
      const SettingsRecord read = ReadSettingsFile(name);
      const SaveResult saved = WriteSettingsFile(name, {"NEW", "1", "2"});
      const std::string said =
          read.caption.value_or("(none)") + "|" + (saved.ok ? "saved" : "refused: " + saved.error);
      (void)!::write(channel[1], said.data(), said.size());
      _exit(0);
    }
    ::close(channel[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "could not become A";

    std::ifstream in(kept);
    const std::string now(std::istreambuf_iterator<char>(in), {});
    if (c.followed) {
      EXPECT_EQ(said, "A-PRIVATE-LINE1|saved");
      EXPECT_EQ(now, "NEW\r\n1\r\n2\r\n");
      EXPECT_TRUE(fs::is_symlink(base + "/a/dualclock.in1.ini"));
    } else {
      EXPECT_TRUE(said.starts_with("(none)|refused: ")) << said;
      EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
      EXPECT_EQ(now, "A-PRIVATE-LINE1\nsecret\n");
    }
  }
}

TEST_F(SettingsFileTest, LoadCopesWithHugeAndLongFiles) {
  const std::string longLine(50u << 20, 'W');
  Write(longLine + "\r\n4\r\n5\r\n");
  EXPECT_EQ(Load(), (SettingsRecord{longLine, "4", "5"}));

  std::string thousand = "T\r\n6\r\n7\r\n";
  for (int i = 0; i < 1000; ++i) thousand += "line " + std::to_string(i) + "\r\n";
  Write(thousand);
  EXPECT_EQ(Load(), (SettingsRecord{"T", "6", "7"}));
}

TEST_F(SettingsFileTest, SaveWritesTheRecordThatLoadsBack) {
  const SaveResult saved = Save("A\xD8", "", "12");
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(Read(), "A\xD8\r\n\r\n12\r\n");
  EXPECT_EQ(Load(), (SettingsRecord{"A\xD8", "", "12"}));

  ASSERT_TRUE(Save("B", "1", "2").ok);  // replaces, never appends
  EXPECT_EQ(Read(), "B\r\n1\r\n2\r\n");
}

TEST_F(SettingsFileTest, FailedSaveReportsWhyAndKeepsTheOldFile) {
  Write("OLD\r\n1\r\n2\r\n");
  // A file size limit makes the write fail even for root.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const SaveResult result = Save(std::string(4096, 'N'), "3", "4");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, std::strerror(EFBIG));  // what the system said, not "unknown"
  EXPECT_EQ(Read(), "OLD\r\n1\r\n2\r\n");
  const auto leftovers = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(leftovers.size(), 1) << leftovers.join(", ").toStdString();
}

// No text may split the file into other lines than the three.
TEST_F(SettingsFileTest, SaveRefusesLineBreaksInAnyText) {
  Write("OLD\r\n1\r\n2\r\n");
  const SettingsRecord cases[] = {
      {"AB\r\n7\r\n8", "1", "2"}, {"AB\n7", "1", "2"}, {"AB\r7", "1", "2"},
      {"A", "1\n", "2"},          {"A", "1", "\r2"},
  };
  for (const SettingsRecord& record : cases) {
    const SaveResult result = WriteSettingsFile(File(), record);
    EXPECT_FALSE(result.ok) << testing::PrintToString(*record.caption);
    EXPECT_NE(result.error.find("line break"), std::string::npos) << result.error;
    EXPECT_EQ(Read(), "OLD\r\n1\r\n2\r\n");
  }
}

// File names are bytes; a folder named in another encoding is as good as any.
TEST_F(SettingsFileTest, SavesAndLoadsInAFolderWhoseNameIsNotUtf8) {
  const std::string folder = dir_.path().toStdString() + "/caf\xE9-\xFF";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string file = folder + "/clock.in1.ini";
  const SaveResult result = WriteSettingsFile(file, {"A", "1", "2"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ReadSettingsFile(file), (SettingsRecord{"A", "1", "2"}));
}

TEST_F(SettingsFileTest, SaveOntoAFolderFails) {
  std::filesystem::create_directory(File());
  const SaveResult result = Save("A", "1", "2");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(SettingsFileTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  namespace fs = std::filesystem;
  Write("OLD\r\n");
  const fs::path folder = dir_.path().toStdString();
  // Root writes into read-only folders; the save then runs as nobody, for whom the
  // folder (root's, 0555) is read-only.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const SaveResult result = Save("NEW", "1", "2");
    _exit(result.ok ? 1 : (result.error.empty() ? 2 : 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: no reason given, 3: no nobody";
  EXPECT_EQ(Read(), "OLD\r\n");
}

}  // namespace
