/*
 * Helpers for the fixture's scratch directory. Files are read and written as raw bytes, and
 * directories and modes are set through POSIX calls on the encoded path. DeepPath builds a chain
 * of real directories so that a path reaches an exact byte length. Snapshot walks the whole tree
 * into a map from relative name to content, which tests compare before and after a write.
 */
#include "tests/runtime/ini_file/ini_test_dir.h"

#include <sys/stat.h>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

void IniTestDir::SetUp() {
  ASSERT_TRUE(dir_.isValid());
}

QByteArray IniTestDir::ReadBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void IniTestDir::WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

void IniTestDir::MakeDir(const QString& path) {
  ASSERT_EQ(mkdir(QFile::encodeName(path).constData(), 0755), 0) << path.toStdString();
}

void IniTestDir::SetMode(const QString& path, unsigned mode) {
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

unsigned IniTestDir::Mode(const QString& path) {
  struct stat st;
  EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  // Masking keeps the permission, setuid, setgid and sticky bits but drops the file type, so the
  // result compares directly with a value given to SetMode such as 01777.
  return st.st_mode & 07777;
}

QString IniTestDir::DeepPath(const QString& name, qsizetype length) const {
  QByteArray dir = QFile::encodeName(dir_.path());
  const QByteArray file = '/' + QFile::encodeName(name);
  // Each directory takes its name and a slash; none may be left with a slash and no name.
  for (qsizetype left; (left = length - dir.size() - file.size()) > 0;) {
    // A segment with its slash is at most 201 bytes. If left is 201 or less, the last segment
    // fills it exactly: left 50 adds a slash and 49 'd's. Otherwise 101 bytes go in and the loop
    // runs again: left 202 leaves 101, which the next pass fills.
    dir += '/' + QByteArray(left - 1 <= 200 ? left - 1 : 100, 'd');
    EXPECT_EQ(mkdir(dir.constData(), 0755), 0) << strerror(errno);
  }
  EXPECT_EQ(dir.size() + file.size(), length);
  return QFile::decodeName(dir + file);
}

QMap<QString, QByteArray> IniTestDir::Snapshot() const {
  QMap<QString, QByteArray> entries;
  QDirIterator it(dir_.path(),
                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    // Cuts off the root path and its slash, so keys are relative, such as "store/settings.ini".
    const QString name = path.mid(dir_.path().size() + 1);
    if (info.isSymLink()) {
      entries[name] = "-> " + QFile::encodeName(info.symLinkTarget());
    } else if (info.isDir()) {
      entries[name] = "<dir>";
    } else {
      entries[name] = ReadBytes(path);
    }
  }
  return entries;
}
