#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/exceptions.h"
#include "runtime/file_name_codec.h"
#include "runtime/ini_file.h"
#include "tests/runtime/ini_file/ini_test_dir.h"
#include "tests/support/unprivileged_user.h"

namespace {

const QByteArray kOldContent = "[Form]\nX=1\n[Other]\nkeep=me\n";

struct Failure {
  QString class_name;
  QString message;
};

std::optional<Failure> Capture(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return Failure{e.ClassName(), e.Message()};
  }
  return std::nullopt;
}

QString FullPath(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

class IniFileFailureTest : public IniTestDir {};

// A write-back that cannot be done: what the directory holds first, and the path written.
struct Unwritable {
  const char* name;
  std::vector<const char*> dirs;
  std::vector<std::pair<const char*, QByteArray>> files;
  std::vector<std::pair<const char*, unsigned>> modes;  // set once all are made
  const char* path;
  int reason;
  bool changed;  // the copy in memory differs from the file
};

void PrintTo(const Unwritable& c, std::ostream* os) {
  *os << c.name;
}

class WriteBackFailureTest : public IniTestDir, public ::testing::WithParamInterface<Unwritable> {};

// The load goes through; the write-back fails with EFCreateError naming the full path and the
// reason, and leaves every file in the directory as it was.
TEST_P(WriteBackFailureTest, IsACreateErrorAndChangesNothing) {
  const Unwritable& c = GetParam();
  for (const char* dir : c.dirs) MakeDir(Path(dir));
  for (const auto& [name, bytes] : c.files) WriteBytes(Path(name), bytes);
  for (const auto& [name, mode] : c.modes) SetMode(Path(name), mode);
  const QString path = Path(c.path);
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("Form", "W", 320), 320);
  if (c.changed) ini.WriteInteger("Form", "X", 12345);
  const auto before = Snapshot();
  const auto failure = Capture([&] { ini.UpdateFile(); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->class_name, "EFCreateError");
  EXPECT_TRUE(failure->message.contains(FullPath(path))) << failure->message.toStdString();
  EXPECT_TRUE(failure->message.contains(QString::fromLocal8Bit(std::strerror(c.reason))))
      << failure->message.toStdString();
  EXPECT_EQ(Snapshot(), before);
}

// The unchanged ones: leaving a file that holds these bytes already alone must not let a
// write-back that could not have been done pass.
INSTANTIATE_TEST_SUITE_P(
    Paths, WriteBackFailureTest,
    ::testing::Values(
        Unwritable{"ReadOnlyFile",
                   {},
                   {{"settings.ini", kOldContent}},
                   {{"settings.ini", 0444}},
                   "settings.ini",
                   EACCES,
                   true},
        Unwritable{"MissingFileInReadOnlyDirectory",
                   {"ro"},
                   {},
                   {{"ro", 0555}},
                   "ro/settings.ini",
                   EACCES,
                   true},
        Unwritable{"ReadOnlyUnchangedFile",
                   {},
                   {{"settings.ini", kBom + "[Form]\nX=1\n\n"}},
                   {{"settings.ini", 0444}},
                   "settings.ini",
                   EACCES,
                   false},
        Unwritable{"UnchangedFileInReadOnlyDirectory",
                   {"ro"},
                   {{"ro/settings.ini", kBom}},
                   {{"ro", 0555}},
                   "ro/settings.ini",
                   EACCES,
                   false},
        Unwritable{"DirectoryAtThePath", {"settings.ini"}, {}, {}, "settings.ini", EISDIR, true},
        Unwritable{"MissingDirectory", {}, {}, {}, "absent/settings.ini", ENOENT, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileFailureTest, RelativePathIsNamedInFull) {
  MakeDir(Path("settings.ini"));
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Path("")));
  TIniFile ini("./settings.ini");
  const auto failure = Capture([&] { ini.UpdateFile(); });
  QDir::setCurrent(saved);
  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(failure->message.contains("\"" + FullPath(Path("settings.ini")) + "\""))
      << failure->message.toStdString();
}

// The working directory's name as the system has it, not as the locale would read it.
TEST_F(IniFileFailureTest, RelativePathInADirectoryThatIsNotUtf8IsNamedByItsBytes) {
  const QByteArray dir = QFile::encodeName(Path("")) + "w\xFF";
  ASSERT_EQ(mkdir(dir.constData(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/settings.ini").constData(), 0755), 0);
  const QString saved = QDir::currentPath();
  ASSERT_EQ(chdir(dir.constData()), 0);
  TIniFile ini("./settings.ini");
  const auto failure = Capture([&] { ini.UpdateFile(); });
  QDir::setCurrent(saved);
  ASSERT_TRUE(failure.has_value());
  const QString named = failure->message.section(u'"', 1, 1);
  EXPECT_EQ(EncodeFileName(named), dir + "/settings.ini") << failure->message.toStdString();
}

TEST_F(IniFileFailureTest, FileLockedByAnotherProcess) {
  const QString path = Path("settings.ini");
  WriteBytes(path, kOldContent);
  const QByteArray native = QFile::encodeName(path);
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(release[1]);
    const int fd = open(native.constData(), O_RDONLY);
    char c = flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'L');

  const auto failure = Capture([&] { TIniFile ini(path); });
  close(release[1]);
  close(ready[0]);
  int status = 0;
  waitpid(child, &status, 0);

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->class_name, "EFOpenError");
  EXPECT_TRUE(failure->message.contains(FullPath(path))) << failure->message.toStdString();
  EXPECT_TRUE(failure->message.contains(QString::fromLocal8Bit(std::strerror(EWOULDBLOCK))));
  EXPECT_EQ(ReadBytes(path), kOldContent);
  // The lock is gone with the other process.
  EXPECT_EQ(TIniFile(path).ReadInteger("Form", "X", 0), 1);
}

TEST_F(IniFileFailureTest, UnreadableFile) {
  const UnprivilegedUser user(Path(""));
  if (!user.Bound()) GTEST_SKIP() << user.Why();
  const QString path = Path("settings.ini");
  WriteBytes(path, kOldContent);
  SetMode(path, 0200);
  const auto failure = Capture([&] { TIniFile ini(path); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->class_name, "EFOpenError");
  EXPECT_TRUE(failure->message.contains(FullPath(path)));
}

// Unmounts on every way out of the test.
class ScopedTmpfs {
 public:
  ScopedTmpfs(const QString& dir, const char* options)
      : dir_(QFile::encodeName(dir)),
        mounted_(mount("tmpfs", dir_.constData(), "tmpfs", 0, options) == 0) {}
  ~ScopedTmpfs() {
    if (mounted_) umount2(dir_.constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  QByteArray dir_;
  bool mounted_;
};

TEST_F(IniFileFailureTest, FullDiskKeepsThePreviousFile) {
  MakeDir(Path("disk"));
  ScopedTmpfs disk(Path("disk"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const QString path = Path("disk/settings.ini");
  WriteBytes(path, kOldContent);

  // Fill the file system, then free one page so that the write-back fails part-way.
  const QByteArray filler_path = QFile::encodeName(Path("disk/filler"));
  const int fd = open(filler_path.constData(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const QByteArray page(4096, 'f');
  off_t size = 0;
  for (ssize_t n; (n = write(fd, page.constData(), page.size())) > 0;) size += n;
  ASSERT_EQ(errno, ENOSPC);
  ASSERT_EQ(ftruncate(fd, size - 4096), 0);
  close(fd);

  TIniFile ini(path);
  for (int i = 0; i < 1000; ++i) ini.WriteInteger("Form", QStringLiteral("Key%1").arg(i), i);
  const auto before = Snapshot();
  const auto failure = Capture([&] { ini.UpdateFile(); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->class_name, "EWriteError");
  EXPECT_TRUE(failure->message.contains(FullPath(path))) << failure->message.toStdString();
  EXPECT_TRUE(failure->message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(ReadBytes(path), kOldContent);
}

// Lowers the file size limit for the process, so that writes stop short as on a full disk.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
  }

 private:
  rlimit saved_;
  void (*saved_handler_)(int);
};

TEST_F(IniFileFailureTest, WriteStoppedPartWayKeepsThePreviousFile) {
  const QString path = Path("settings.ini");
  WriteBytes(path, kOldContent);
  TIniFile ini(path);
  ini.WriteInteger("Form", "Y", 2);
  const auto before = Snapshot();
  std::optional<Failure> failure;
  {
    ScopedFileSizeLimit limit(16);
    failure = Capture([&] { ini.UpdateFile(); });
  }
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->class_name, "EWriteError");
  EXPECT_TRUE(failure->message.contains(FullPath(path))) << failure->message.toStdString();
  EXPECT_TRUE(failure->message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))));
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
