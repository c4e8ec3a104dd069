#pragma once

#include <string>
#include <vector>

class WindowWatcher;

// One start of a program up to its mapped window, closed again with a close request.
struct StartupSample {
  double map_seconds = 0;    // from fork to the MapNotify of its top-level window
  double close_seconds = 0;  // from the close request to the reaped exit
  double max_rss_mib = 0;    // peak resident memory over the whole run
};

// Runs exe (argv[0] = exe) with env, waits for its window, asks it to close and waits for a
// clean exit. Throws std::runtime_error, with the program's output, when any step fails or
// times out; the program is killed then.
StartupSample run_startup(WindowWatcher& watcher, const std::string& exe,
                          const std::vector<std::string>& env, const std::string& output_path);
