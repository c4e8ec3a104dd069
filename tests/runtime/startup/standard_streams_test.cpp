#include "runtime/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

namespace {

bool IsDevNull(int fd) {
  struct stat st {};
  struct stat null {};
  return fstat(fd, &st) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == null.st_rdev;
}

// In a child, so that the test's own streams stay as they are: puts a pipe on 0, 1 and 2,
// closes `closed`, fills the gaps and reports through the exit status. Bit fd: descriptor fd is
// wrong afterwards; bit 3: a file opened afterwards took a standard number.
int RunWithClosed(std::initializer_list<int> closed) {
  const pid_t child = fork();
  if (child == 0) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) _exit(255);
    for (int fd = 0; fd <= 2; ++fd) dup2(pipe_fds[1], fd);
    struct stat pipe_stat {};
    fstat(pipe_fds[1], &pipe_stat);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    bool was_closed[3] = {};
    for (const int fd : closed) {
      close(fd);
      was_closed[fd] = true;
    }

    OpenClosedStandardStreams();

    int faults = 0;
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat st {};
      const bool ok = was_closed[fd]
                          ? IsDevNull(fd) && fcntl(fd, F_GETFD) == 0 && write(fd, "x", 1) == 1
                          : fstat(fd, &st) == 0 && st.st_ino == pipe_stat.st_ino;
      if (!ok) faults |= 1 << fd;
    }
    const int later = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (later <= 2) faults |= 1 << 3;
    _exit(faults);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StandardStreamsTest, ClosedOnesGetDevNullAndOpenOnesStay) {
  const struct {
    const char* name;
    std::initializer_list<int> closed;
  } cases[] = {
      {"none", {}},
      {"standard error", {2}},
      {"standard output", {1}},
      {"input and error", {0, 2}},
      {"all three", {0, 1, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunWithClosed(c.closed), 0) << c.name;
  }
}

}  // namespace
