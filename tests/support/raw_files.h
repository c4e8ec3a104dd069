#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <algorithm>
#include <ostream>

// Files as the system has them: by their raw names, for names that are not text (a listing or a
// read that decoded them could not tell them apart), and by their identity.

// What every settings file the program writes in UTF-8 begins with.
inline const QByteArray kBom("\xEF\xBB\xBF");

// The entries of dir, sorted, without "." and "..".
inline QList<QByteArray> RawEntries(const QByteArray& dir) {
  QList<QByteArray> names;
  DIR* d = opendir(dir.constData());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) {
    const QByteArray name(e->d_name);
    if (name != "." && name != "..") names.append(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The file's bytes, or "(no file)".
inline QByteArray ReadRaw(const QByteArray& path) {
  QByteArray bytes;
  const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "(no file)";
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fd);
  return bytes;
}

// Removes path and everything below it, read-only directories included, by the names' bytes.
inline void RemoveTree(const QByteArray& path) {
  struct stat st;
  if (lstat(path.constData(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.constData());
    return;
  }
  chmod(path.constData(), 0700);
  for (const QByteArray& name : RawEntries(path)) RemoveTree(path + '/' + name);
  rmdir(path.constData());
}

// A fresh directory in the temporary folder, gone with all it holds at the end of its life.
// QTemporaryDir alone leaves behind a name that is not UTF-8, as it decodes the names it removes.
class ScratchDir : public QTemporaryDir {
 public:
  ScratchDir() { setAutoRemove(false); }
  ~ScratchDir() {
    if (isValid()) RemoveTree(QFile::encodeName(path()));
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

// Tells whether a file was rewritten or replaced: a new inode, or a new modification time.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified = {};

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

inline void PrintTo(const FileIdentity& id, std::ostream* os) {
  *os << "inode " << id.device << ":" << id.inode << ", modified " << id.modified.tv_sec << "."
      << id.modified.tv_nsec;
}

// All zero when there is no file at path.
inline FileIdentity Identify(const QByteArray& path) {
  struct stat st;
  if (stat(path.constData(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_mtim};
}
