#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "runtime/startup.h"

namespace {

// What a write that cannot go through does after the run-time's start, in a child that begins
// with the default actions: "errno N" when it fails, "signal N" when a signal ends the child.
template <typename Write>
std::string WriteAfterStart(Write write_once) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    char name[] = "calc";
    char* argv[] = {name, nullptr};
    StartRuntime(1, argv);
    _exit(write_once() < 0 ? errno : 0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return "lost";
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "errno " + std::to_string(WEXITSTATUS(status));
}

TEST(WriteSignalsTest, PipeWithoutReaderIsAnError) {
  const std::string ending = WriteAfterStart([] {
    int fds[2];
    if (pipe(fds) != 0) return ssize_t{0};
    close(fds[0]);
    return write(fds[1], "x", 1);
  });
  EXPECT_EQ(ending, "errno " + std::to_string(EPIPE));
}

TEST(WriteSignalsTest, WriteOverTheFileSizeLimitIsAnError) {
  std::string path = ::testing::TempDir() + "write_signals_XXXXXX";
  const int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  const std::string ending = WriteAfterStart([fd] {
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    return write(fd, "x", 1);
  });
  close(fd);
  unlink(path.c_str());
  EXPECT_EQ(ending, "errno " + std::to_string(EFBIG));
}

}  // namespace
