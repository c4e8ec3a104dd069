/*
 * Runs a test body in a forked child that first takes a mount namespace of its own, falling back
 * to a user namespace when that is refused. The child serializes its ChildReport to bytes, and the
 * parent decodes them. A failed setup becomes a skip report. Any exception from the body is caught
 * in the child, so only the report leaves it.
 */
#include "tests/runtime/ini_file/mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QDataStream>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/child_bytes.h"

namespace {

// Writes text to a file of /proc/self.
bool WriteProc(const char* name, const std::string& text) {
  const int fd = open(name, O_WRONLY | O_CLOEXEC);
  // A partial write counts as failure, as does a file that cannot be opened.
  const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
  if (fd >= 0) close(fd);
  return written;
}

// Gives this process a mount namespace of its own. Empty, or why not.
std::string OwnMountNamespace() {
  const auto failed = [](const char* what) { return what + std::string(": ") + strerror(errno); };
  if (unshare(CLONE_NEWNS) != 0) {
    const std::string uid = std::to_string(geteuid());
    const std::string gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("cannot make a user namespace");
    // An unprivileged process must deny setgroups before it may write gid_map. Each map sends the
    // caller's own id to itself for a range of one.
    if (!WriteProc("/proc/self/setgroups", "deny") ||
        !WriteProc("/proc/self/uid_map", uid + " " + uid + " 1") ||
        !WriteProc("/proc/self/gid_map", gid + " " + gid + " 1")) {
      return failed("cannot map the ids into the user namespace");
    }
  }
  // Recursive private propagation keeps mounts made in the child from reaching the parent's
  // namespace, even where / is shared.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return failed("cannot make the mounts private");
  }
  return {};
}

QDataStream& operator<<(QDataStream& s, const ChildReport& r) {
  // The field order must match operator>> exactly, since the stream carries no field names.
  return s << r.trouble << r.skip << r.class_name << r.message << r.unchanged << r.file;
}
QDataStream& operator>>(QDataStream& s, ChildReport& r) {
  return s >> r.trouble >> r.skip >> r.class_name >> r.message >> r.unchanged >> r.file;
}

}  // namespace

ChildReport Trouble(const QString& why, bool skip) {
  ChildReport report;
  report.trouble = why;
  report.skip = skip;
  return report;
}

ChildReport InOwnMountNamespace(const std::function<ChildReport()>& body) {
  const ChildBytes got = FromChild([&] {
    ChildReport report;
    const std::string why = OwnMountNamespace();
    if (!why.empty()) {
      report = Trouble(QString::fromStdString(why), true);
    } else {
      // Nothing may leave the child but its report: the test runner would carry on in it.
      try {
        report = body();
      } catch (...) {
        report = Trouble("an unexpected exception");
      }
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << report;
    return bytes;
  });
  ChildReport report;
  QDataStream in(got.bytes);
  in >> report;
  // The suffix is added to whatever trouble was decoded, even when that is empty.
  if (!got.ok) report.trouble += " (the child failed)";
  return report;
}
