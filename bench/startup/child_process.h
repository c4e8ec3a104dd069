#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// How a child ended, with the peak resident memory that the kernel kept for it.
struct ChildExit {
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;
  long max_rss_kib = 0;
};

// A program started with fork and exec, in a process group of its own, killed with SIGKILL when
// this object goes (or when the starting process dies) unless it was waited for.
class ChildProcess {
 public:
  // argv[0] is passed as given; path is what is executed. env holds "NAME=value" entries.
  ChildProcess(const std::string& path, const std::vector<std::string>& argv,
               const std::vector<std::string>& env, const std::string& output_path,
               int inherited_fd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The exit once it happened; nothing while the child runs.
  std::optional<ChildExit> poll();
  // Waits up to timeout for the exit; nothing when the child still runs.
  std::optional<ChildExit> wait_for(std::chrono::milliseconds timeout);
  // SIGTERM to the group, then SIGKILL after grace; always reaps.
  ChildExit stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

 private:
  pid_t pid_ = -1;
  std::optional<ChildExit> exit_;
};
