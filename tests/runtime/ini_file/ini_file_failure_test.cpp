/*
 * Checks how TIniFile reports a load or write-back that cannot be done: it must throw an Exception
 * whose class name and message are checked. The message has to name the absolute path and the
 * system's error text. Snapshot of the test directory, taken before the failing call and compared
 * after it, shows that nothing was created, removed or rewritten. Cases that need a read-only or
 * tiny file system run in a child process that mounts a tmpfs of its own and returns a
 * ChildReport. That report carries trouble text, a skip flag, the class name, the message, whether
 * the directory is unchanged and the file's bytes.
 */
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
#include <string>
#include <utility>
#include <vector>

#include "runtime/exceptions.h"
#include "runtime/ini_file.h"
#include "tests/runtime/ini_file/ini_test_dir.h"
#include "tests/runtime/ini_file/mount_namespace.h"
#include "tests/support/printers.h"
#include "tests/support/raw_files.h"
#include "tests/support/unprivileged_user.h"

namespace {

// Two sections, so a rewrite that kept only part of the file would show in the bytes.
const QByteArray kOldContent = "[Form]\nX=1\n[Other]\nkeep=me\n";

// Class name and message copied out of the caught Exception, so they can be compared after the
// exception is gone or returned from a child process.
struct Failure {
  QString class_name;
  QString message;
};

// Returns nullopt when action completes. Only Exception is caught; anything else propagates to
// gtest.
std::optional<Failure> Capture(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return Failure{e.ClassName(), e.Message()};
  }
  return std::nullopt;
}

QString FullPath(const QString& path) {
  // Makes the path absolute and cleaned, so "./settings.ini" in the working directory compares
  // equal to the form a message is expected to quote.
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

class IniFileFailureTest : public IniTestDir {};

// Runs body in a child process with a file system of its own at dir, mounted with flags and
// options, gone with the child.
ChildReport OnAFileSystemOfItsOwn(const QByteArray& dir, unsigned long flags, const char* options,
                                  const std::function<ChildReport()>& body) {
  return InOwnMountNamespace([&] {
    // The tmpfs covers dir and hides whatever was made there beforehand. With MS_RDONLY it is an
    // empty file system that accepts no new file.
    if (mount("tmpfs", dir.constData(), "tmpfs", flags, options) != 0) {
      return Trouble(QStringLiteral("cannot mount a file system: ") + strerror(errno), true);
    }
    return body();
  });
}

// A write-back that cannot be done: what the directory holds first, and the path written.
struct Unwritable {
  const char* name;
  // Made first, in order, before any file.
  std::vector<const char*> dirs;
  // Written with exactly these bytes once the directories exist.
  std::vector<std::pair<const char*, QByteArray>> files;
  std::vector<std::pair<const char*, unsigned>> modes;  // set once all are made
  const char* path;
  // errno whose strerror text the message must contain.
  int reason;
  bool changed;                        // the copy in memory differs from the file
  const char* read_only_fs = nullptr;  // a directory made a read-only file system of its own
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
  // Applied last because a 0555 directory would refuse the files meant to go into it, and a 0444
  // file could not be written.
  for (const auto& [name, mode] : c.modes) SetMode(Path(name), mode);
  const QString path = Path(c.path);
  const auto write_back = [&] {
    TIniFile ini(path);
    // No case puts W in its file, so getting the default 320 back shows the constructor loaded
    // without throwing. The lambda reports rather than asserts because it may run in a child
    // process.
    if (ini.ReadInteger("Form", "W", 320) != 320) return Trouble("the load did not go through");
    // With changed false, the copy in memory matches the file, and the write-back must still fail
    // rather than quietly skip the write.
    if (c.changed) ini.WriteInteger("Form", "X", 12345);
    // Taken after the load, so only the write-back is judged.
    const auto before = Snapshot();
    const auto failure = Capture([&] { ini.UpdateFile(); });
    if (!failure.has_value()) return Trouble("the write-back went through");
    return ChildReport{{}, false, failure->class_name, failure->message, Snapshot() == before, {}};
  };
  // Directories, files and modes are made before the mount, so for the read-only file system the
  // mounted tmpfs hides them and "ro" is empty.
  const ChildReport report = c.read_only_fs == nullptr
                                 ? write_back()
                                 : OnAFileSystemOfItsOwn(QFile::encodeName(Path(c.read_only_fs)),
                                                         MS_RDONLY, nullptr, write_back);
  // Empty trouble means the lambda reached its final return with a captured failure.
  ASSERT_EQ(report.trouble, "");
  EXPECT_EQ(report.class_name, "EFCreateError");
  EXPECT_TRUE(report.message.contains(FullPath(path))) << report.message.toStdString();
  // strerror gives locale text, so it is decoded with fromLocal8Bit before searching the message.
  EXPECT_TRUE(report.message.contains(QString::fromLocal8Bit(std::strerror(c.reason))))
      << report.message.toStdString();
  EXPECT_TRUE(report.unchanged);
}

// The unchanged one: leaving a file that holds these bytes already alone must not let a
// write-back that could not have been done pass. A read-only file stays one in a directory that
// takes no new file beside it, where the file would be rewritten in place. A read-only file
// system is named as such, not as a lack of permission.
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
        Unwritable{"ReadOnlyFileInReadOnlyDirectory",
                   {"ro"},
                   {{"ro/settings.ini", kOldContent}},
                   {{"ro/settings.ini", 0444}, {"ro", 0555}},
                   "ro/settings.ini",
                   EACCES,
                   true},
        Unwritable{"MissingFileOnReadOnlyFileSystem",
                   {"ro"},
                   {},
                   {},
                   "ro/settings.ini",
                   EROFS,
                   true,
                   "ro"},
        Unwritable{"DirectoryAtThePath", {"settings.ini"}, {}, {}, "settings.ini", EISDIR, true},
        Unwritable{"MissingDirectory", {}, {}, {}, "absent/settings.ini", ENOENT, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileFailureTest, RelativePathIsNamedInFull) {
  // A directory at the ini path makes the write-back fail while the path still resolves.
  MakeDir(Path("settings.ini"));
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Path("")));
  TIniFile ini("./settings.ini");
  const auto failure = Capture([&] { ini.UpdateFile(); });
  // The working directory is restored before any ASSERT can return early, so later tests do not
  // run in the test directory.
  QDir::setCurrent(saved);
  ASSERT_TRUE(failure.has_value());
  // The quotes are part of the check: the full path must appear quoted, not just somewhere in the
  // text.
  EXPECT_TRUE(failure->message.contains("\"" + FullPath(Path("settings.ini")) + "\""))
      << failure->message.toStdString();
}

// The working directory's name as the system has it, not as the locale would read it.
TEST_F(IniFileFailureTest, RelativePathInADirectoryThatIsNotUtf8IsNamedByItsBytes) {
  // The byte 0xFF makes the directory name invalid UTF-8.
  const QByteArray dir = QFile::encodeName(Path("")) + "w\xFF";
  ASSERT_EQ(mkdir(dir.constData(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/settings.ini").constData(), 0755), 0);
  const QString saved = QDir::currentPath();
  ASSERT_EQ(chdir(dir.constData()), 0);
  TIniFile ini("./settings.ini");
  QByteArray bytes;
  try {
    ini.UpdateFile();
  } catch (const Exception& e) {
    // MessageBytes gives the raw bytes, so the name can be compared byte for byte with no
    // decoding.
    bytes = e.MessageBytes();
  }
  QDir::setCurrent(saved);
  // The text between the first pair of quotes must be the native bytes. value(1) returns an empty
  // array when there is no quote, so a missing quote fails the comparison instead of crashing.
  EXPECT_EQ(bytes.split('"').value(1), dir + "/settings.ini") << bytes.toStdString();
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
  // The child takes an exclusive flock and reports 'L', or 'E' if it could not. It then blocks in
  // read until the parent closes release[1], which makes read return 0 and lets the child exit.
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
  // Each side closes the ends it does not use. Otherwise the child's read on release would never
  // see end of file.
  close(ready[1]);
  close(release[0]);
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'L');

  // The lock is held by another process, so the constructor must fail at once with EWOULDBLOCK
  // instead of waiting for the lock.
  const auto failure = Capture([&] { TIniFile ini(path); });
  // Closing release lets the child exit. waitpid then reaps it, so the lock is released before the
  // file is read again below.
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
  // Without a bound user the test is skipped, with Why() as the reason.
  if (!user.Bound()) GTEST_SKIP() << user.Why();
  const QString path = Path("settings.ini");
  WriteBytes(path, kOldContent);
  // Mode 0200 gives the owner write but not read, so only the read in the constructor can fail.
  SetMode(path, 0200);
  const auto failure = Capture([&] { TIniFile ini(path); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->class_name, "EFOpenError");
  EXPECT_TRUE(failure->message.contains(FullPath(path)));
}

TEST_F(IniFileFailureTest, FullDiskKeepsThePreviousFile) {
  MakeDir(Path("disk"));
  const QString path = Path("disk/settings.ini");
  const ChildReport report =
      OnAFileSystemOfItsOwn(QFile::encodeName(Path("disk")), 0, "size=64k", [&] {
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly) || old.write(kOldContent) != kOldContent.size()) {
          return Trouble("cannot write the previous file");
        }
        old.close();

        // Fill the file system, then free one page so that the write-back fails part-way.
        const QByteArray filler_path = QFile::encodeName(Path("disk/filler"));
        const int fd = open(filler_path.constData(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return Trouble("cannot make the filler");
        const QByteArray page(4096, 'f');
        off_t size = 0;
        // Each full write adds to size. The loop stops at the first write that returns zero or
        // fails.
        for (ssize_t n; (n = write(fd, page.constData(), page.size())) > 0;) size += n;
        // The stop must be due to ENOSPC. Truncating by 4096 then frees exactly one page.
        if (errno != ENOSPC || ftruncate(fd, size - 4096) != 0) {
          return Trouble(QStringLiteral("cannot fill the file system: ") + strerror(errno));
        }
        close(fd);

        TIniFile ini(path);
        // At least 7 bytes per line ("Key0=0\n") over 1000 keys is over 7000 bytes, far more than
        // the one free page.
        for (int i = 0; i < 1000; ++i) ini.WriteInteger("Form", QStringLiteral("Key%1").arg(i), i);
        // Taken after the filler exists, so the filler counts as part of what must stay.
        const auto before = Snapshot();
        const auto failure = Capture([&] { ini.UpdateFile(); });
        if (!failure.has_value()) return Trouble("the write-back went through");
        return ChildReport{{},
                           false,
                           failure->class_name,
                           failure->message,
                           Snapshot() == before,
                           ReadRaw(QFile::encodeName(path))};
      });
  if (report.skip) GTEST_SKIP() << report.trouble.toStdString();
  ASSERT_EQ(report.trouble, "");
  EXPECT_EQ(report.class_name, "EWriteError");
  EXPECT_TRUE(report.message.contains(FullPath(path))) << report.message.toStdString();
  EXPECT_TRUE(report.message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
  EXPECT_TRUE(report.unchanged);
  EXPECT_EQ(report.file, kOldContent);
}

// Lowers the file size limit for the process, so that writes stop short as on a full disk.
class ScopedFileSizeLimit {
 public:
  // Only the soft limit changes; the hard limit is kept so the destructor can restore the old
  // value.
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of killing the
    // test process.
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
  // The write makes the copy in memory differ, so the write-back really has to write.
  ini.WriteInteger("Form", "Y", 2);
  const auto before = Snapshot();
  std::optional<Failure> failure;
  {
    // The scope confines the 16-byte limit to UpdateFile, so the snapshots around it are not
    // capped. The old file is 27 bytes, already past the limit.
    ScopedFileSizeLimit limit(16);
    failure = Capture([&] { ini.UpdateFile(); });
  }
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->class_name, "EWriteError");
  EXPECT_TRUE(failure->message.contains(FullPath(path))) << failure->message.toStdString();
  EXPECT_TRUE(failure->message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))));
  // The whole directory must match, so neither a truncated file nor a leftover partial file is
  // allowed.
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
