#pragma once

#include <unistd.h>
#include <QByteArray>

#include <utility>

// Closes the descriptor on every way out, and removes the file it was created for unless the
// write got through.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd, QByteArray unlink_path = {})
      : fd_(fd), unlink_path_(std::move(unlink_path)) {}
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor() {
    if (fd_ >= 0) close(fd_);
    if (!unlink_path_.isEmpty()) unlink(unlink_path_.constData());
  }

  int get() const { return fd_; }
  // Closes now, reporting the error that close gives.
  int Close() {
    const int rc = close(fd_);
    fd_ = -1;
    return rc;
  }
  void Keep() { unlink_path_.clear(); }

 private:
  int fd_;
  QByteArray unlink_path_;
};
