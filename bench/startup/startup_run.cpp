/*
 * Times one launch: from just before fork to its window's MapNotify, then, after a settling pause,
 * from a close request to the reaped exit, plus the peak memory wait4 reports. Each failure throws
 * with the program's output file appended, and the ChildProcess on the stack then kills the
 * child's group as it goes.
 */
#include "bench/startup/startup_run.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bench/startup/child_process.h"
#include "bench/startup/window_watcher.h"

namespace {

constexpr auto kMapTimeout = std::chrono::seconds(30);
constexpr auto kExitTimeout = std::chrono::seconds(10);
// A user closes a window that has long finished its first painting; closing it the instant it
// maps would time that painting (which differs with the lettering's size) instead of the close.
constexpr auto kSettle = std::chrono::milliseconds(300);

// Reads the whole output file, which the child's stdout and stderr were both sent to.
std::string failure(const std::string& exe, const std::string& what, const std::string& output) {
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  return exe + ": " + what + "; its output: " + text.str();
}

}  // namespace

StartupSample run_startup(WindowWatcher& watcher, const std::string& exe,
                          const std::vector<std::string>& env, const std::string& output_path) {
  // Taken before fork, so the time includes fork and exec.
  const auto start = std::chrono::steady_clock::now();
  ChildProcess child(exe, {exe}, env, output_path);
  const auto window = watcher.wait_for_map(child, kMapTimeout);
  const auto mapped = std::chrono::steady_clock::now();
  if (!window) {
    // wait_for_map gives nothing both on exit and on timeout; the poll tells them apart.
    const auto done = child.poll();
    throw std::runtime_error(
        failure(exe,
                done ? "exited with " + std::to_string(done->status) + " before mapping a window"
                     : "mapped no window in time",
                output_path));
  }
  std::this_thread::sleep_for(kSettle);
  watcher.request_close(*window);
  const auto asked = std::chrono::steady_clock::now();
  const auto done = child.wait_for(kExitTimeout);
  const auto ended = std::chrono::steady_clock::now();
  if (!done) throw std::runtime_error(failure(exe, "did not exit on a close request", output_path));
  // A child ended by a signal has status -1, so it fails here too.
  if (done->status != 0) {
    throw std::runtime_error(failure(exe,
                                     "ended with status " + std::to_string(done->status) +
                                         " signal " + std::to_string(done->signal),
                                     output_path));
  }
  StartupSample sample;
  sample.map_seconds = std::chrono::duration<double>(mapped - start).count();
  sample.close_seconds = std::chrono::duration<double>(ended - asked).count();
  // ru_maxrss is in KiB, so 51200 becomes 50.0 MiB.
  sample.max_rss_mib = static_cast<double>(done->max_rss_kib) / 1024.0;
  return sample;
}
