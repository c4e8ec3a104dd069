#pragma once

#include <memory>
#include <string>

#include "bench/startup/child_process.h"

// A private Xvfb on the first free display number, which it picks and reports itself
// (-displayfd), so that parallel runs never collide. Ended when this object goes.
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& log_path);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};
