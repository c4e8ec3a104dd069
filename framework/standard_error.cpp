#include "framework/standard_error.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

void WriteStandardError(const char* data, qint64 size) noexcept {
  const int saved = errno;
  // The run-time ignores SIGPIPE, so a pipe that nobody reads only fails the write.
  while (size > 0) {
    const ssize_t n = write(STDERR_FILENO, data, size);
    if (n > 0) {
      data += n;
      size -= n;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait = {STDERR_FILENO, POLLOUT, 0};
      poll(&wait, 1, -1);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  errno = saved;
}
