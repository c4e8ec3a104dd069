#include "runtime/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Not close-on-exec: a standard stream is meant to be inherited.
    const int null = open("/dev/null", O_RDWR | O_NOCTTY);
    if (null < 0) return;  // nothing to put there; the program runs as it would have
    // The lower descriptors are all open by now, so this is the lowest free one: fd itself.
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}
