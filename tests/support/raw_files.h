#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <algorithm>

// Files by their raw names, for names that are not text: a listing or a read that decoded them
// could not tell them apart.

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
