#include "runtime/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runtime/file_descriptor.h"
#include "runtime/file_errors.h"
#include "runtime/file_name_codec.h"
#include "runtime/signal_hold.h"

namespace {

std::function<void(const QByteArray&)>& WindowHook() {
  static std::function<void(const QByteArray&)> hook;
  return hook;
}

// Follows symbolic links at the last component, so that the file they point to is the one
// replaced and the links stay. A link to a missing file leads to where that file would be.
QByteArray ResolveLinks(const QString& path) {
  QByteArray current = EncodeFileName(path);
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    if (hops == 40) RaiseCreateError(path, ELOOP);
    QByteArray target(static_cast<qsizetype>(st.st_size) + 256, '\0');
    const ssize_t length = readlink(current.constData(), target.data(), target.size());
    if (length < 0) RaiseCreateError(path, errno);
    target.truncate(length);
    if (!target.startsWith('/')) {
      const qsizetype slash = current.lastIndexOf('/');
      if (slash >= 0) target.prepend(current.left(slash + 1));
    }
    current = target;
  }
}

// Write permission as the file's mode states it: a read-only file or directory stays read-only
// even for a process whose privileges would let it write there anyway.
int WriteDenied(const QByteArray& path, const struct stat& st) {
  if (faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0) return errno;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, p, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += written;
    left -= written;
  }
  return true;
}

// Shortened so that a long file name still leaves room for the suffix.
QByteArray TempPrefix(const QByteArray& base) {
  return '.' + base.left(200) + '.';
}

// The pid in "<prefix><pid>.<n>", or 0 when the name is not of that form.
pid_t TempOwner(const QByteArray& name, const QByteArray& prefix) {
  if (!name.startsWith(prefix)) return 0;
  const QByteArray rest = name.mid(prefix.size());
  const qsizetype dot = rest.indexOf('.');
  if (dot <= 0 || dot + 1 == rest.size()) return 0;
  for (qsizetype i = 0; i < rest.size(); ++i) {
    if (i != dot && (rest[i] < '0' || rest[i] > '9')) return 0;
  }
  bool ok = false;
  const int pid = rest.left(dot).toInt(&ok);
  return ok ? pid : 0;
}

// Removes what an earlier write-back of this file left when its process was killed outright;
// those of processes still running are theirs to finish.
void RemoveStaleTempFiles(const QByteArray& dir, const QByteArray& base) {
  DIR* entries = opendir(dir.constData());
  if (entries == nullptr) return;
  const QByteArray prefix = TempPrefix(base);
  while (const dirent* entry = readdir(entries)) {
    const QByteArray name(entry->d_name);
    const pid_t owner = TempOwner(name, prefix);
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dirfd(entries), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    unlinkat(dirfd(entries), name.constData(), 0);
  }
  closedir(entries);
}

// True when the file, opened for writing without truncating it, already holds content.
bool HoldsAlready(const QByteArray& target, const struct stat& old, const QByteArray& content) {
  if (old.st_size != content.size()) return false;
  TFileDescriptor file(open(target.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return false;
  struct stat st;
  if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != old.st_dev ||
      st.st_ino != old.st_ino) {
    return false;
  }
  QByteArray bytes(content.size() + 1, Qt::Uninitialized);
  qsizetype got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(file.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += n;
  }
  return got == content.size() && QByteArrayView(bytes).first(got) == content;
}

// The write's error, with the signal held: a write over the file size limit raised SIGXFSZ on
// this thread as well, and its EFBIG is what is reported.
[[noreturn]] void RaiseFailedWrite(const QString& path) {
  const int error = errno;
  if (error == EFBIG) TSignalHold::ConsumeFileSizeSignal();
  RaiseWriteError(path, error);
}

void SyncDirectory(const QByteArray& dir) {
  const int dir_fd = open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
}

// Why a file that may be written still cannot be replaced through a temporary file beside it,
// so that it is rewritten in place: the temporary name is too long for the system (ENAMETOOLONG);
// the creation or the rename is refused where the permission check did not foresee it, as for a
// sticky directory's file of another owner (EPERM) or by a security module (EACCES); the file is
// mounted on its own (EBUSY); the file system or a security module moves no file there (EXDEV).
// Whether the file itself may be written, its opening tells.
bool RefusesReplace(int error) {
  return error == ENAMETOOLONG || error == EACCES || error == EPERM || error == EBUSY ||
         error == EXDEV;
}

// The replace through a temporary file beside the file. False, with the file as it was and no
// temporary file left, when the directory takes no temporary file or the file no rename over it.
bool ReplaceThroughTemporaryFile(const QString& path, const QByteArray& target,
                                 const QByteArray& dir, const QByteArray& base,
                                 const struct stat* old, const QByteArray& content) {
  // Created with the mode a new file gets, so the kernel applies the umask and default ACLs.
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = dir + '/' + TempPrefix(base) + QByteArray::number(getpid()) + '.' +
           QByteArray::number(attempt);
    fd = open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno == EEXIST && attempt < 100)) continue;
    if (RefusesReplace(errno)) return false;
    RaiseCreateError(path, errno);
  }
  TFileDescriptor file(fd, temp);
  if (old != nullptr) {
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Only a privileged process may give a file away; the new copy is then ours.
    }
    if (fchmod(fd, old->st_mode & 07777) != 0) RaiseCreateError(path, errno);
  }
  if (!WriteAll(fd, content)) RaiseFailedWrite(path);
  if (fsync(fd) != 0 || file.Close() != 0) RaiseWriteError(path, errno);
  if (const auto& hook = WindowHook()) hook(temp);
  if (rename(temp.constData(), target.constData()) != 0) {
    // The temporary file goes with file.
    if (RefusesReplace(errno)) return false;
    RaiseCreateError(path, errno);
  }
  file.Keep();
  SyncDirectory(dir);
  return true;
}

// Rewrites the file where it lies, for a file that cannot be replaced: the previous content is
// lost with the first byte written, so a write that fails part-way leaves the file damaged. A
// missing file is made here, and removed again if its content does not get through.
void RewriteInPlace(const QString& path, const QByteArray& target, const QByteArray& dir,
                    bool exists, const QByteArray& content) {
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (exists ? 0 : O_CREAT | O_EXCL);
  const int fd = open(target.constData(), flags, 0666);
  if (fd < 0) RaiseCreateError(path, errno);
  TFileDescriptor file(fd, exists ? QByteArray() : target);
  struct stat st;
  if (fstat(fd, &st) != 0) RaiseCreateError(path, errno);
  if (!S_ISREG(st.st_mode)) RaiseCreateError(path, EINVAL);
  // Cut only after the write, so that a write refused at its first byte leaves the file whole.
  if (!WriteAll(fd, content) || ftruncate(fd, content.size()) != 0) RaiseFailedWrite(path);
  if (fsync(fd) != 0 || file.Close() != 0) RaiseWriteError(path, errno);
  file.Keep();
  if (!exists) SyncDirectory(dir);
}

}  // namespace

void ReplaceFile(const QString& path, const QByteArray& content) {
  if (path.isEmpty()) RaiseCreateError(path, ENOENT);
  const QByteArray target = ResolveLinks(path);
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray base = target.mid(slash + 1);
  const QByteArray dir = slash < 0    ? QByteArray(".")
                         : slash == 0 ? QByteArray("/")
                                      : target.left(slash);
  if (base.isEmpty()) RaiseCreateError(path, EISDIR);

  struct stat old;
  const bool exists = stat(target.constData(), &old) == 0;
  if (!exists && errno != ENOENT) RaiseCreateError(path, errno);
  if (exists) {
    if (S_ISDIR(old.st_mode)) RaiseCreateError(path, EISDIR);
    if (!S_ISREG(old.st_mode)) RaiseCreateError(path, EINVAL);
    if (const int denied = WriteDenied(target, old)) RaiseCreateError(path, denied);
  }
  struct stat parent;
  if (stat(dir.constData(), &parent) != 0) RaiseCreateError(path, errno);
  if (!S_ISDIR(parent.st_mode)) RaiseCreateError(path, ENOTDIR);
  // A file that may be written is rewritten in place where its directory may not be.
  const int dir_denied = WriteDenied(dir, parent);
  if (!exists && dir_denied != 0) RaiseCreateError(path, dir_denied);

  if (dir_denied == 0) RemoveStaleTempFiles(dir, base);
  // Rewriting the same bytes would cost two flushes to disk for nothing.
  if (exists && HoldsAlready(target, old, content)) return;

  // Held across both ways, so that a signal acts only once the file is written and a failed
  // file is gone.
  const TSignalHold hold;
  if (dir_denied != 0 ||
      !ReplaceThroughTemporaryFile(path, target, dir, base, exists ? &old : nullptr, content)) {
    RewriteInPlace(path, target, dir, exists, content);
  }
}

void SetReplaceFileWindowHook(std::function<void(const QByteArray& temp_path)> hook) {
  WindowHook() = std::move(hook);
}
