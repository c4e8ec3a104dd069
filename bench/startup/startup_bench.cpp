// Start-up cost of the calculator next to the same window with nothing behind it: the time from
// exec to the mapped window and the peak resident memory, both programs run alternately on one
// private Xvfb. Each run is closed with a close request, from a temporary copy of the executable
// so the settings file it writes lands there.
//
//   bench_startup [--calc=PATH] [--bare=PATH] [--runs=N] [benchmark flags]
//
// CALC_EXE and BARE_WINDOW_EXE stand in for the flags; the defaults are the built targets.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/startup/startup_run.h"
#include "bench/startup/window_watcher.h"
#include "bench/startup/xvfb_server.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Setup {
  std::string calc;
  std::string bare;
  int runs = 10;
  fs::path work;
  std::string display;
  std::vector<std::string> env;
};

Setup* setup = nullptr;

std::string option(int& argc, char** argv, const std::string& name, const char* variable,
                   const char* fallback) {
  const std::string prefix = "--" + name + "=";
  std::string value = fallback;
  if (const char* v = std::getenv(variable)) value = v;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind(prefix, 0) == 0) {
      value = argv[i] + prefix.size();
      for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  return value;
}

std::string copy_into(const fs::path& dir, const std::string& exe, const std::string& name) {
  if (exe.empty() || !fs::exists(exe)) throw std::runtime_error("no executable at '" + exe + "'");
  const fs::path target = dir / name;
  fs::copy_file(exe, target);
  return target;
}

void BM_Startup(benchmark::State& state) {
  const std::string out = setup->work / "output";
  double calc_map = 0, bare_map = 0, calc_rss = 0, bare_rss = 0;
  int64_t n = 0;
  try {
    WindowWatcher watcher(setup->display);
    // Warm the page cache and the font cache so the first measured pair is not the odd one out.
    run_startup(watcher, setup->calc, setup->env, out);
    run_startup(watcher, setup->bare, setup->env, out);
    for (auto _ : state) {
      // Alternate the order so that neither program always runs right after the other.
      const bool calc_first = n % 2 == 0;
      StartupSample first =
          run_startup(watcher, calc_first ? setup->calc : setup->bare, setup->env, out);
      StartupSample second =
          run_startup(watcher, calc_first ? setup->bare : setup->calc, setup->env, out);
      const StartupSample& calc = calc_first ? first : second;
      const StartupSample& bare = calc_first ? second : first;
      state.SetIterationTime(calc.map_seconds);
      calc_map += calc.map_seconds;
      bare_map += bare.map_seconds;
      calc_rss += calc.max_rss_mib;
      bare_rss += bare.max_rss_mib;
      ++n;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (n == 0) return;
  const double runs = static_cast<double>(n);
  state.counters["calc_map_ms"] = calc_map / runs * 1e3;
  state.counters["bare_map_ms"] = bare_map / runs * 1e3;
  state.counters["map_ratio"] = calc_map / bare_map;
  state.counters["calc_rss_MiB"] = calc_rss / runs;
  state.counters["bare_rss_MiB"] = bare_rss / runs;
  state.counters["rss_ratio"] = calc_rss / bare_rss;
}

}  // namespace

int main(int argc, char** argv) {
  Setup s;
  s.calc = option(argc, argv, "calc", "CALC_EXE", CALC_STARTUP_DEFAULT_CALC);
  s.bare = option(argc, argv, "bare", "BARE_WINDOW_EXE", CALC_STARTUP_DEFAULT_BARE);
  s.runs = std::atoi(option(argc, argv, "runs", "CALC_STARTUP_RUNS", "10").c_str());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (s.calc.empty()) {
    std::cerr << "bench_startup: no calculator built; pass --calc=PATH or set CALC_EXE\n";
    return 2;
  }
  if (s.runs < 1) s.runs = 1;

  char work_template[] = "/tmp/calc-startup-XXXXXX";
  if (!mkdtemp(work_template)) {
    std::perror("bench_startup: mkdtemp");
    return 1;
  }
  s.work = work_template;
  int status = 0;
  try {
    s.calc = copy_into(s.work, s.calc, "calc");
    s.bare = copy_into(s.work, s.bare, "bare_window");
    const fs::path runtime = s.work / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    XvfbServer server(s.work / "xvfb.log");
    s.display = server.display();
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
          entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) {
        s.env.push_back(entry);
      }
    }
    s.env.push_back("DISPLAY=" + s.display);
    s.env.push_back("QT_QPA_PLATFORM=xcb");
    s.env.push_back("XDG_RUNTIME_DIR=" + runtime.string());

    setup = &s;
    benchmark::RegisterBenchmark("BM_Startup", BM_Startup)
        ->Iterations(s.runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  } catch (const std::exception& e) {
    std::cerr << "bench_startup: " << e.what() << "\n";
    status = 1;
  }
  std::error_code ignored;
  fs::remove_all(s.work, ignored);
  return status;
}
