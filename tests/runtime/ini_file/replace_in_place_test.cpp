// Files whose directory takes no temporary file beside them, but which can themselves be written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <optional>
#include <string>

#include "runtime/exceptions.h"
#include "runtime/replace_file.h"
#include "tests/runtime/ini_file/ini_test_dir.h"
#include "tests/support/printers.h"
#include "tests/support/raw_files.h"
#include "tests/support/unprivileged_user.h"

namespace {

// Shorter than what it replaces, so that a file not cut to its new length shows.
const QByteArray kOld = "[Form]\nX=1\nY=3\nW=300\n\n";
const QByteArray kNew = "[Form]\nX=2\n\n";

// Why the directory takes no temporary file.
enum class Refusal {
  kReadOnlyDirectory,  // mode 555
  kNameTooLong,        // the file's path is a few bytes short of the system's limit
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
  if (c.refusal == Refusal::kReadOnlyDirectory) {
    MakeDir(Path("ro"));
    path = Path("ro/settings.ini");
  } else {
    path = DeepPath("settings.ini", 4093);
  }
  const QByteArray file = QFile::encodeName(path);
  const QByteArray dir = file.left(file.lastIndexOf('/'));
  if (c.mode != 0) {
    WriteBytes(path, kOld);
    SetMode(path, c.mode);
    // Back-dated, so that a rewrite shows even where time stamps are coarse.
    const timespec past[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.constData(), past, 0), 0);
  }
  if (c.refusal == Refusal::kReadOnlyDirectory) SetMode(Path("ro"), 0555);
  std::optional<UnprivilegedUser> user;
  if (c.as_nobody) {
    user.emplace(Path(""));
    if (!user->Bound()) GTEST_SKIP() << user->Why();
  }
  const FileIdentity before = Identify(file);
  const QByteArray content = c.changed ? kNew : kOld;

  EXPECT_NO_THROW(ReplaceFile(path, content));

  EXPECT_EQ(ReadRaw(file), content);
  EXPECT_EQ(RawEntries(dir), QList<QByteArray>{"settings.ini"});
  const FileIdentity after = Identify(file);
  if (c.mode == 0) {
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(Mode(path), 0666 & ~mask);
  } else if (c.changed) {
    EXPECT_EQ(after.device, before.device);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_NE(after, before) << "rewritten";
    EXPECT_EQ(Mode(path), c.mode);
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
                                                   Refusal::kNameTooLong, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
