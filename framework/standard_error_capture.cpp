/*
 * Redirects descriptor 2 into an anonymous memory file for its lifetime. A duplicate of the old
 * descriptor and its flags is kept, and Restore puts both back. Size, Read and PassOn read by
 * offset with pread, so they never move the write position that descriptor 2 shares.
 */
#include "framework/standard_error_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "framework/standard_error.h"

namespace {

// A descriptor above the standard ones, so that it cannot be taken for one of them.
int AboveStandard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  // Gives the lowest free descriptor at 3 or above and closes the original either way; if the move
  // fails, the result is -1.
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

void Dup2(int from, int to) {
  while (dup2(from, to) < 0 && (errno == EINTR || errno == EBUSY)) {
  }
}

}  // namespace

TStandardErrorCapture::TStandardErrorCapture() {
  // The flags are saved because dup2 clears close-on-exec on the new descriptor 2; Restore sets
  // them back.
  saved_flags_ = fcntl(STDERR_FILENO, F_GETFD);
  if (saved_flags_ < 0) return;  // closed: what goes there is lost either way
  file_ = AboveStandard(memfd_create("standard error", MFD_CLOEXEC));
  if (file_ < 0) return;
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  // If either step fails, everything is undone and file_ and saved_ stay -1, so Size reports 0 and
  // Restore does nothing.
  if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    saved_ = -1;
    close(file_);
    file_ = -1;
  }
}

TStandardErrorCapture::~TStandardErrorCapture() {
  Restore();
  if (file_ >= 0) close(file_);
}

void TStandardErrorCapture::Restore() noexcept {
  if (saved_ < 0) return;
  Dup2(saved_, STDERR_FILENO);
  fcntl(STDERR_FILENO, F_SETFD, saved_flags_);
  close(saved_);
  saved_ = -1;
}

qint64 TStandardErrorCapture::Size() const noexcept {
  struct stat status {};
  if (file_ < 0 || fstat(file_, &status) != 0) return 0;
  return status.st_size;
}

QByteArray TStandardErrorCapture::Read(qint64 from, qint64 to) const {
  QByteArray bytes;
  if (file_ < 0 || to <= from) return bytes;
  bytes.resize(to - from);
  qint64 got = 0;
  while (got < bytes.size()) {
    const ssize_t n = pread(file_, bytes.data() + got, bytes.size() - got, from + got);
    if (n > 0) {
      got += n;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  bytes.truncate(got);
  return bytes;
}

void TStandardErrorCapture::PassOn(qint64 from, qint64 to) const noexcept {
  const int saved = errno;
  char buffer[4096];
  while (file_ >= 0 && from < to) {
    const ssize_t n = pread(file_, buffer, std::min<qint64>(sizeof buffer, to - from), from);
    if (n > 0) {
      WriteStandardError(buffer, n);
      from += n;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  errno = saved;
}
