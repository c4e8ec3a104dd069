/*
 * Starts a program with fork and execve, with standard input from /dev/null, both output streams
 * in one file and a process group of its own. poll, wait_for and stop all store the ending in
 * exit_, so once the child is reaped later calls return that stored ChildExit without asking the
 * kernel again. stop and the destructor signal the whole group through the negated pid.
 */
#include "bench/startup/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// The pointers borrow each string's buffer, so strings must outlive the result; the final null
// ends the list as execve needs.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& output_path,
                           int inherited_fd) {
  // Everything the child needs is prepared here: only async-signal-safe calls after fork.
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  const pid_t parent = getpid();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl took effect sends no signal, so the child checks by itself
    // and quits.
    if (getppid() != parent) _exit(127);
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    // Clears close-on-exec in the child alone, so only this descriptor survives execve; 127 below
    // is the status seen when execve fails.
    if (inherited_fd >= 0) fcntl(inherited_fd, F_SETFD, 0);
    execve(path.c_str(), args.data(), envp.data());
    _exit(127);
  }
  setpgid(pid_, pid_);  // also from here, so the group exists before any signal is sent to it
}

ChildProcess::~ChildProcess() {
  // Zero grace means SIGTERM, one poll, then SIGKILL and a blocking reap.
  if (pid_ > 0 && !exit_) stop(std::chrono::milliseconds(0));
}

std::optional<ChildExit> ChildProcess::poll() {
  if (exit_) return exit_;
  int status = 0;
  rusage usage{};
  pid_t got = wait4(pid_, &status, WNOHANG, &usage);
  if (got == 0) return std::nullopt;
  ChildExit done;
  // When wait4 fails, got is -1 and the stored ChildExit keeps status -1, signal 0 and no memory.
  if (got == pid_) {
    if (WIFEXITED(status)) done.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) done.signal = WTERMSIG(status);
    done.max_rss_kib = usage.ru_maxrss;
  }
  exit_ = done;
  return exit_;
}

std::optional<ChildExit> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (auto done = poll()) return done;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Fine enough for the close times that are measured with it.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

ChildExit ChildProcess::stop(std::chrono::milliseconds grace) {
  if (auto done = poll()) return *done;
  kill(-pid_, SIGTERM);
  if (auto done = wait_for(grace)) return *done;
  kill(-pid_, SIGKILL);
  int status = 0;
  rusage usage{};
  // Retries only on EINTR; the status is not decoded, so the exit is stored as SIGKILL even if the
  // child ended on its own meanwhile.
  while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ChildExit done;
  done.signal = SIGKILL;
  done.max_rss_kib = usage.ru_maxrss;
  exit_ = done;
  return done;
}
