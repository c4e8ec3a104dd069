/*
 * Starts Xvfb as a ChildProcess and learns its display number through a pipe: the write end is
 * handed to Xvfb with -displayfd, and the constructor reads one line from the read end within 20
 * seconds. The server lives as long as process_, so leaving the constructor by a throw or
 * destroying the object kills it.
 */
#include "bench/startup/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);

std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  // With PATH unset a fixed list is searched; the first executable match wins.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(name + " is not installed (package xvfb)");
}

}  // namespace

XvfbServer::XvfbServer(const std::string& log_path) {
  int fds[2];
  const std::string xvfb = find_in_path("Xvfb");
  // Close-on-exec keeps the read end out of Xvfb; the write end alone is reopened in the child.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  try {
    process_ = std::make_unique<ChildProcess>(
        xvfb,
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset",
                                 "-nolisten", "tcp", "-screen", "0", "1366x768x24"},
        env, log_path, fds[1]);
  } catch (...) {
    // Both ends are closed before rethrowing, since no destructor owns them yet.
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // The parent's write end must close so that read sees end of file once Xvfb goes.
  close(fds[1]);

  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (number.empty() || number.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    // Each wait uses only the time left, so all reads together stay within the deadline.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    throw std::runtime_error("Xvfb did not report a display; see " + log_path);
  }
  // Drops the newline, e.g. "3\n" gives ":3".
  number.pop_back();
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() = default;
