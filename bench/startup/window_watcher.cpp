/*
 * Watches an X display like a window manager: selecting SubstructureNotify on the root makes the
 * server report each top-level window that maps. wait_for_map matches those windows to a child by
 * their _NET_WM_PID property, and request_close sends the same WM_DELETE_WINDOW message a close
 * button triggers. The three atoms are interned once in the constructor.
 */
#include "bench/startup/window_watcher.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "bench/startup/child_process.h"

namespace {

// xcb hands out replies and events allocated with malloc, so they go with free.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

WindowWatcher::WindowWatcher(const std::string& display) {
  connection_ = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection_)) {
    // xcb_connect returns an error object even on failure, which must still be released.
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot connect to X display " + display);
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // Only the root of the first screen is watched.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  net_wm_pid_ = atom("_NET_WM_PID");
  wm_protocols_ = atom("WM_PROTOCOLS");
  wm_delete_window_ = atom("WM_DELETE_WINDOW");
}

WindowWatcher::~WindowWatcher() {
  xcb_disconnect(connection_);
}

xcb_atom_t WindowWatcher::atom(const char* name) {
  // only_if_exists is 0, so the server creates the atom if no one has yet.
  auto cookie = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
  if (!reply) throw std::runtime_error(std::string("cannot intern ") + name);
  return reply->atom;
}

std::optional<pid_t> WindowWatcher::pid_of(xcb_window_t window) {
  auto cookie = xcb_get_property(connection_, 0, window, net_wm_pid_, XCB_ATOM_CARDINAL, 0, 1);
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
  // A window without the property, or with another format, yields nothing and so matches no child.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
    return std::nullopt;
  }
  return static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply.get())));
}

std::optional<xcb_window_t> WindowWatcher::wait_for_map(ChildProcess& child,
                                                        std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline) {
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
      std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
      // The mask drops the bit set on events sent by clients, so those count as well.
      if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
      if (pid_of(map->window) == child.pid()) return map->window;
    }
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("X connection lost");
    // A child that exited can no longer map a window, so the wait ends early.
    if (child.poll()) return std::nullopt;
    ::poll(&p, 1, 2);
  }
  return std::nullopt;
}

void WindowWatcher::request_close(xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = wm_protocols_;
  message.data.data32[0] = wm_delete_window_;
  // The second word is the timestamp; CURRENT_TIME lets the server supply it.
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  // xcb buffers requests, so without the flush the message might not leave before the timed wait.
  xcb_flush(connection_);
}
