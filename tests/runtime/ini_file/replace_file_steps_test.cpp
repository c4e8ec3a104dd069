// The system calls of a replace, in the order the system sees them. This program defines write,
// ftruncate, fsync, close and rename itself, so that every call of them in the process reaches
// these first; they note the call while a replace under test runs on this thread and hand it on to
// the next definition (the C library's, or a sanitizer's in front of it). Kept in a program of its
// own so that no other suite runs through them.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/exceptions.h"
#include "runtime/replace_file.h"
#include "tests/runtime/ini_file/ini_test_dir.h"
#include "tests/support/printers.h"

namespace {

struct Call {
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
  std::string to;  // of a rename
};

thread_local std::vector<Call>* calls = nullptr;
// The error the next rename noted fails with instead of renaming; 0 lets it through.
thread_local int failRename = 0;

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void Note(const char* name, int fd) {
  struct stat st = {};
  fstat(fd, &st);
  calls->push_back({name, st.st_dev, st.st_ino, {}});
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (calls != nullptr) Note("write", fd);
  return next(fd, buffer, size);
}

extern "C" int ftruncate(int fd, off_t length) noexcept {
  static const auto next = Next<int (*)(int, off_t)>("ftruncate");
  if (calls != nullptr) Note("ftruncate", fd);
  return next(fd, length);
}

extern "C" int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  if (calls != nullptr) Note("fsync", fd);
  return next(fd);
}

extern "C" int close(int fd) {
  static const auto next = Next<int (*)(int)>("close");
  if (calls != nullptr) Note("close", fd);
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  if (calls == nullptr) return next(from, to);
  calls->push_back({"rename", 0, 0, to});
  if (failRename != 0) {
    errno = failRename;
    return -1;
  }
  return next(from, to);
}

namespace {

const QByteArray kOld = "[Form]\nX=1\n\n";
const QByteArray kNew = "[Form]\nX=2\nY=3\n\n";

// Notes the calls of the replaces made while it lives.
class Recording {
 public:
  Recording() { calls = &calls_; }
  ~Recording() { calls = nullptr; }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
};

// The calls told by what they act on: "the file" is the replaced file as it is afterwards,
// "its directory" the directory it lies in. Repeated writes are one step.
std::vector<std::string> Steps(const std::vector<Call>& calls, const QByteArray& file) {
  const FileIdentity replaced = Identify(file);
  const FileIdentity directory = Identify(file.left(file.lastIndexOf('/')));
  std::vector<std::string> steps;
  for (const Call& call : calls) {
    std::string step = call.name;
    if (call.name == "rename") {
      step += call.to == file.toStdString() ? " over the file" : " to " + call.to;
    } else if (call.device == replaced.device && call.inode == replaced.inode) {
      step += " the file";
    } else if (call.device == directory.device && call.inode == directory.inode) {
      step += " its directory";
    } else {
      step += " something else";
    }
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  return steps;
}

// Where the file lies.
enum class Where {
  kWritableDirectory,
  kReadOnlyDirectory,  // mode 555
  kNameTooLong,        // the file's path is a few bytes short of the system's limit
};

struct Replace {
  const char* name;
  bool exists;           // the file is there before, with other content
  const char* via_link;  // a symbolic link to the file, made in the test's directory
  Where where;
  std::vector<std::string> steps;
  int refused_rename = 0;  // the error the rename over the file fails with; 0 for none
};

void PrintTo(const Replace& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<std::string> kThroughATemporaryFile = {
    "write the file",       "fsync the file",      "close the file",
    "rename over the file", "fsync its directory", "close its directory"};
const std::vector<std::string> kInPlace = {"write the file", "ftruncate the file", "fsync the file",
                                           "close the file"};
const std::vector<std::string> kInPlaceOnceTheRenameIsRefused = {
    "write something else", "fsync something else", "close something else", "rename over the file",
    "write the file",       "ftruncate the file",   "fsync the file",       "close the file"};

class ReplaceFileStepsTest : public IniTestDir, public ::testing::WithParamInterface<Replace> {};

// The content is on disk before the rename makes it the file's, and the rename is on disk
// before the replace returns. In place, the file is cut to its new length before it is flushed,
// and a file made there has its name flushed too. Nothing is left beside the file.
TEST_P(ReplaceFileStepsTest, TheContentIsOnDiskBeforeTheReplaceReturns) {
  const Replace& c = GetParam();
  QString file;
  if (c.where == Where::kNameTooLong) {
    file = DeepPath("settings.ini", 4093);
  } else {
    MakeDir(Path("store"));
    file = Path("store/settings.ini");
  }
  if (c.exists) WriteBytes(file, kOld);
  if (c.where == Where::kReadOnlyDirectory) SetMode(Path("store"), 0555);
  QString path = file;
  if (c.via_link != nullptr) {
    path = Path(c.via_link);
    ASSERT_TRUE(QFile::link("store/settings.ini", path));
  }
  std::vector<Call> calls;
  {
    const Recording recording;
    failRename = c.refused_rename;
    EXPECT_NO_THROW(ReplaceFile(path, kNew));
    failRename = 0;
    calls = recording.Calls();
  }
  const QByteArray native = QFile::encodeName(file);
  EXPECT_EQ(ReadBytes(file), kNew);
  EXPECT_EQ(Steps(calls, native), c.steps);
  EXPECT_EQ(RawEntries(native.left(native.lastIndexOf('/'))), QList<QByteArray>{"settings.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplaceFileStepsTest,
    ::testing::Values(
        Replace{"NewFile", false, nullptr, Where::kWritableDirectory, kThroughATemporaryFile},
        Replace{"ExistingFile", true, nullptr, Where::kWritableDirectory, kThroughATemporaryFile},
        Replace{"ThroughALinkElsewhere", true, "link.ini", Where::kWritableDirectory,
                kThroughATemporaryFile},
        Replace{"InAReadOnlyDirectory", true, nullptr, Where::kReadOnlyDirectory, kInPlace},
        Replace{"ThroughALinkIntoAReadOnlyDirectory", true, "link.ini", Where::kReadOnlyDirectory,
                kInPlace},
        Replace{"NewFileWhereATemporaryNameIsTooLong",
                false,
                nullptr,
                Where::kNameTooLong,
                {"write the file", "ftruncate the file", "fsync the file", "close the file",
                 "fsync its directory", "close its directory"}},
        // A sticky directory's file of another owner, a file mounted on its own, a security
        // module's refusal, a file system that moves no file there.
        Replace{"RenameRefusedForOtherOwner", true, nullptr, Where::kWritableDirectory,
                kInPlaceOnceTheRenameIsRefused, EPERM},
        Replace{"RenameRefusedForAMountedFile", true, nullptr, Where::kWritableDirectory,
                kInPlaceOnceTheRenameIsRefused, EBUSY},
        Replace{"RenameRefusedByASecurityModule", true, nullptr, Where::kWritableDirectory,
                kInPlaceOnceTheRenameIsRefused, EACCES},
        Replace{"RenameRefusedAcrossFileSystems", true, nullptr, Where::kWritableDirectory,
                kInPlaceOnceTheRenameIsRefused, EXDEV}),
    [](const auto& info) { return std::string(info.param.name); });

class ReplaceFileRenameTest : public IniTestDir {};

// The new content was complete beside the file when the rename failed for a reason other than a
// refusal: the replace reports it as a file it could not create, the file keeps its bytes, and
// nothing is left beside it.
TEST_F(ReplaceFileRenameTest, AFailedRenameIsACreateErrorAndLeavesTheOldFileAlone) {
  const QString path = Path("settings.ini");
  WriteBytes(path, kOld);
  const auto before = Snapshot();
  QStringList inWindow;
  SetReplaceFileWindowHook([&](const QByteArray&) { inWindow = Snapshot().keys(); });
  QString failure;
  {
    const Recording recording;
    failRename = EIO;
    try {
      ReplaceFile(path, kNew);
    } catch (const EFCreateError& e) {
      failure = e.Message();
    }
    failRename = 0;
  }
  SetReplaceFileWindowHook({});
  EXPECT_EQ(inWindow.size(), 2) << "the new content waits beside the file: "
                                << inWindow.join(u' ').toStdString();
  EXPECT_EQ(failure, QStringLiteral("Cannot create file \"%1\". %2")
                         .arg(QDir::cleanPath(QFileInfo(path).absoluteFilePath()),
                              QString::fromLocal8Bit(std::strerror(EIO))));
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
