#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <functional>

// What a child process handed back, and whether it ended with status 0.
struct ChildBytes {
  QByteArray bytes;
  bool ok = false;
};

// Runs body in a forked child and hands back the bytes it returns: for what the test process
// must not go through itself, such as a working directory removed or mounts of its own.
inline ChildBytes FromChild(const std::function<QByteArray()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return {"(cannot make a pipe)", false};
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return {"(cannot fork)", false};
  }
  if (child == 0) {
    close(channel[0]);
    const QByteArray bytes = body();
    _exit(write(channel[1], bytes.constData(), bytes.size()) == bytes.size() ? 0 : 1);
  }
  close(channel[1]);
  ChildBytes got;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) got.bytes.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  got.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return got;
}
