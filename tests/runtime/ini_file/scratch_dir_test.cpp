#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/raw_files.h"

namespace {

void MakeFile(const QByteArray& path) {
  const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path.constData();
  close(fd);
}

// The suites' directories go, whatever the tests left in them, so that the temporary folder is
// as they found it.
TEST(ScratchDirTest, LeavesNothingBehind) {
  QByteArray path;
  {
    const ScratchDir dir;
    ASSERT_TRUE(dir.isValid());
    path = QFile::encodeName(dir.path());
    ASSERT_EQ(mkdir((path + "/d\xFF").constData(), 0755), 0);
    MakeFile(path + "/d\xFF/calc\xFE.ini");
    for (const auto& [name, mode] : {std::pair{"/read-only", 0555}, {"/closed", 0}}) {
      ASSERT_EQ(mkdir((path + name).constData(), 0755), 0);
      MakeFile(path + name + "/settings.ini");
      ASSERT_EQ(chmod((path + name).constData(), mode), 0);
    }
  }
  EXPECT_NE(access(path.constData(), F_OK), 0) << "left: " << path.constData();
}

}  // namespace
