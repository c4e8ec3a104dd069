#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <string>

class ChildProcess;

// A connection to an X server that sees every top-level window being mapped, as a window manager
// would, and can ask a window to close.
class WindowWatcher {
 public:
  explicit WindowWatcher(const std::string& display);
  ~WindowWatcher();
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;

  // The first top-level window of child's process mapped from now on; nothing when the child
  // exits or the timeout passes first.
  std::optional<xcb_window_t> wait_for_map(ChildProcess& child, std::chrono::milliseconds timeout);
  // ICCCM WM_DELETE_WINDOW, the close button's request.
  void request_close(xcb_window_t window);

 private:
  xcb_atom_t atom(const char* name);
  std::optional<pid_t> pid_of(xcb_window_t window);

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t net_wm_pid_ = 0;
  xcb_atom_t wm_protocols_ = 0;
  xcb_atom_t wm_delete_window_ = 0;
};
