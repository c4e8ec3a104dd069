#pragma once

#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// File permissions do not bind root, and CI runs as root. A test about them runs, for the life of
// this object, as the unprivileged user nobody: its directory is handed to nobody, and the real and
// effective ids switch while the saved ones stay root's, which is the way back. A process that is
// not root is bound already and stays as it is.
class UnprivilegedUser {
 public:
  static constexpr uid_t kNobody = 65534;

  // With keep_owners, the directory stays whose it is, for a test about files of another owner;
  // its modes must let nobody in.
  explicit UnprivilegedUser(const QString& dir, bool keep_owners = false) {
    if (geteuid() != 0) return;
    const QByteArray path = QFile::encodeName(dir);
    getresuid(&uid_[0], &uid_[1], &uid_[2]);
    getresgid(&gid_[0], &gid_[1], &gid_[2]);
    groups_.resize(getgroups(0, nullptr));
    getgroups(static_cast<int>(groups_.size()), groups_.data());
    if (!keep_owners && nftw(path.constData(), HandOver, 16, FTW_PHYS) != 0) {
      why_ = "cannot hand " + path.toStdString() + " to nobody: " + std::strerror(errno);
      return;
    }
    if (setgroups(0, nullptr) == 0) steps_ = 1;
    if (steps_ == 1 && setresgid(kNobody, kNobody, gid_[2]) == 0) steps_ = 2;
    if (steps_ == 2 && setresuid(kNobody, kNobody, uid_[2]) == 0) steps_ = 3;
    if (steps_ < 3) {
      why_ = std::string("root cannot switch to nobody here: ") + std::strerror(errno);
      SwitchBack();
      return;
    }
    if (access(path.constData(), R_OK | W_OK | X_OK) != 0) {
      why_ = "nobody cannot reach " + path.toStdString() + ": " + std::strerror(errno);
      SwitchBack();
    }
  }

  ~UnprivilegedUser() { SwitchBack(); }

  UnprivilegedUser(const UnprivilegedUser&) = delete;
  UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

  // Whether file permissions bind the process now; if not, Why() says why.
  bool Bound() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  static int HandOver(const char* path, const struct stat*, int, FTW*) {
    return lchown(path, kNobody, kNobody);
  }

  // Undoes the steps taken, the user ids first: only root may set the others.
  void SwitchBack() {
    const bool back = (steps_ < 3 || setresuid(uid_[0], uid_[1], uid_[2]) == 0) &&
                      (steps_ < 2 || setresgid(gid_[0], gid_[1], gid_[2]) == 0) &&
                      (steps_ < 1 || setgroups(groups_.size(), groups_.data()) == 0);
    if (!back) {
      std::perror("cannot switch back to root");
      std::abort();
    }
    steps_ = 0;
  }

  uid_t uid_[3] = {};
  gid_t gid_[3] = {};
  std::vector<gid_t> groups_;
  int steps_ = 0;  // of the switch: the groups, the group ids, the user ids
  std::string why_;
};
