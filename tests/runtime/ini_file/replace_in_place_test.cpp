// Files that cannot be replaced through a temporary file beside them, but can themselves be
// written.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/exceptions.h"
#include "runtime/replace_file.h"
#include "tests/runtime/ini_file/ini_test_dir.h"
#include "tests/runtime/ini_file/mount_namespace.h"
#include "tests/support/printers.h"
#include "tests/support/raw_files.h"
#include "tests/support/root_owned.h"
#include "tests/support/unprivileged_user.h"

namespace {

// Shorter than what it replaces, so that a file not cut to its new length shows.
const QByteArray kOld = "[Form]\nX=1\nY=3\nW=300\n\n";
const QByteArray kNew = "[Form]\nX=2\n\n";

// Why the file is not replaced through a temporary file.
enum class Refusal {
  kReadOnlyDirectory,  // mode 555
  kNameTooLong,        // the file's path is a few bytes short of the system's limit
  kStickyDirectory,    // mode 1777, with the file and the directory root's
  kMountedFile,        // another file is mounted at the path
};

struct InPlace {
  const char* name;
  Refusal refusal;
  unsigned mode;   // of the file there before; 0 for no file
  bool changed;    // the new content differs from the old
  bool as_nobody;  // when root; a process that is not root is bound already
};

void PrintTo(const InPlace& c, std::ostream* os) {
  *os << c.name;
}

class RewriteInPlaceTest : public IniTestDir, public ::testing::WithParamInterface<InPlace> {};

// The file takes the new content as the same file, keeps its mode, and nothing is left beside
// it; a file that holds the content already is not touched at all.
TEST_P(RewriteInPlaceTest, TheFileTakesTheContentWhereItLies) {
  const InPlace& c = GetParam();
  QString path;
  QString held;  // the file that takes the content: the one at the path, or the one mounted there
  if (c.refusal == Refusal::kNameTooLong) {
    path = held = DeepPath("settings.ini", 4093);
  } else {
    MakeDir(Path("dir"));
    path = held = Path("dir/settings.ini");
  }
  if (c.refusal == Refusal::kMountedFile) {
    WriteBytes(path, "");
    held = Path("elsewhere.ini");
  }
  const QByteArray file = QFile::encodeName(held);
  const QByteArray native = QFile::encodeName(path);
  const QByteArray dir = native.left(native.lastIndexOf('/'));
  if (c.mode != 0) {
    WriteBytes(held, kOld);
    SetMode(held, c.mode);
    // Back-dated, so that a rewrite shows even where time stamps are coarse.
    const timespec past[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.constData(), past, 0), 0);
  }
  if (c.refusal == Refusal::kReadOnlyDirectory) SetMode(Path("dir"), 0555);
  const bool sticky = c.refusal == Refusal::kStickyDirectory;
  // Before user, so that it gives the tree back once the process is itself again.
  std::optional<RootOwned> root_owned;
  if (sticky) {
    SetMode(Path("dir"), 01777);
    SetMode(Path(""), 0711);
    root_owned.emplace(Path("dir"));
    ASSERT_TRUE(root_owned->Done()) << root_owned->Why();
  }
  std::optional<UnprivilegedUser> user;
  if (c.as_nobody) {
    user.emplace(sticky ? Path("dir") : Path(""), sticky);
    if (!user->Bound()) GTEST_SKIP() << user->Why();
  }
  const FileIdentity before = Identify(file);
  const QByteArray content = c.changed ? kNew : kOld;

  if (c.refusal == Refusal::kMountedFile) {
    const ChildReport report = InOwnMountNamespace([&] {
      if (mount(file.constData(), QFile::encodeName(path).constData(), nullptr, MS_BIND, nullptr) !=
          0) {
        return Trouble(QStringLiteral("cannot mount the file: ") + strerror(errno));
      }
      try {
        ReplaceFile(path, content);
      } catch (const Exception& e) {
        return Trouble(e.Message());
      }
      return ChildReport{};
    });
    ASSERT_EQ(report.trouble, "");
  } else {
    EXPECT_NO_THROW(ReplaceFile(path, content));
  }

  EXPECT_EQ(ReadRaw(file), content);
  EXPECT_EQ(RawEntries(dir), QList<QByteArray>{"settings.ini"});
  const FileIdentity after = Identify(file);
  if (c.mode == 0) {
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(Mode(held), 0666 & ~mask);
  } else if (c.changed) {
    EXPECT_EQ(after.device, before.device);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_NE(after, before) << "rewritten";
    EXPECT_EQ(Mode(held), c.mode);
  } else {
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RewriteInPlaceTest,
                         ::testing::Values(InPlace{"ChangedFileInReadOnlyDirectory",
                                                   Refusal::kReadOnlyDirectory, 0666, true, false},
                                           InPlace{"ChangedFileInReadOnlyDirectoryAsNobody",
                                                   Refusal::kReadOnlyDirectory, 0666, true, true},
                                           InPlace{"UnchangedFileInReadOnlyDirectory",
                                                   Refusal::kReadOnlyDirectory, 0606, false, false},
                                           InPlace{"ChangedFileWhereATemporaryNameIsTooLong",
                                                   Refusal::kNameTooLong, 0640, true, false},
                                           InPlace{"MissingFileWhereATemporaryNameIsTooLong",
                                                   Refusal::kNameTooLong, 0, true, false},
                                           InPlace{"ChangedRootFileInStickyDirectoryAsNobody",
                                                   Refusal::kStickyDirectory, 0666, true, true},
                                           InPlace{"ChangedFileMountedAtThePath",
                                                   Refusal::kMountedFile, 0640, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
