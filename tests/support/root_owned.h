#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// Runs argv with no standard input and waits for it. Empty when it exits with status 0, otherwise
// what it wrote or how it ended.
inline std::string RunCommand(std::vector<std::string> argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) said.append(buffer, n);
    if (n < 0 && errno != EINTR) break;
  }
  close(out[0]);
  if (spawned != 0) return "cannot run " + argv[0] + ": " + strerror(spawned);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  while (!said.empty() && said.back() == '\n') said.pop_back();
  if (!said.empty()) return said;
  return argv[0] + (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                                      : " ended by signal " + std::to_string(WTERMSIG(status)));
}

// A tree of root's, for a test about files of another owner, that need not run as root: for the
// life of this object the tree at path, as the test made it, is root's; then it is the process's
// again, so that the test's own clean-up removes it. Root changes the owners itself; any other
// user through `sudo -n`, which fails rather than waits for a password nobody can type.
class RootOwned {
 public:
  explicit RootOwned(const QString& path) : path_(QFile::encodeName(path).toStdString()) {
    if (geteuid() != 0) {
      if (const std::string refused = RunCommand({"sudo", "-n", "true"}); !refused.empty()) {
        why_ =
            "to give files to root, this test needs root, or sudo without a password prompt "
            "(run `sudo -v` first); sudo -n true: " +
            refused;
        return;
      }
    }
    given_ = true;
    why_ = Chown("0:0");
  }

  // Back to the process's ids, even after a failure part of the way through.
  ~RootOwned() {
    if (!given_) return;
    const std::string failed = Chown(std::to_string(geteuid()) + ':' + std::to_string(getegid()));
    if (!failed.empty()) ADD_FAILURE() << "cannot give " << path_ << " back: " << failed;
  }

  RootOwned(const RootOwned&) = delete;
  RootOwned& operator=(const RootOwned&) = delete;

  // Whether the tree is root's now; if not, Why() says why.
  bool Done() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  std::string Chown(const std::string& owner) const {
    std::vector<std::string> argv = {"chown", "-hR", owner, "--", path_};
    if (geteuid() != 0) argv.insert(argv.begin(), {"sudo", "-n"});
    return RunCommand(argv);
  }

  std::string path_;
  bool given_ = false;
  std::string why_;
};
