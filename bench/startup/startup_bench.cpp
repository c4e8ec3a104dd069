// Start-up and close cost of the calculator next to the same window with nothing behind it: the
// time from exec to the mapped window, the time from a close request (once the window has settled)
// to the exit, and the peak resident memory, each the median over runs of both programs taken
// alternately on one private Xvfb. Each program runs from a temporary copy of its executable, so
// the settings file it writes lands there; from the second run on, the calculator starts and closes
// with an unchanged file. A second case starts the calculator from its own copy whose settings
// file asks for a 70000 by 70000 window, written anew before each of its runs, beside the same
// bare window.
//
//   bench_startup [--calc=PATH] [--bare=PATH] [--runs=N] [benchmark flags]
//
// CALC_EXE and BARE_WINDOW_EXE stand in for the flags; the defaults are the built targets. The
// targets, printed with the ratios on standard error: time to window at most 1.05 times the bare
// window's, time to close at most 1.3 times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  std::string oversized;  // a copy of calc with a settings file of its own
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

constexpr double kWindowTarget = 1.05;
constexpr double kCloseTarget = 1.3;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One program's samples, a list per measure.
struct Samples {
  std::vector<double> map, close, rss;
  void add(const StartupSample& s) {
    map.push_back(s.map_seconds);
    close.push_back(s.close_seconds);
    rss.push_back(s.max_rss_mib);
  }
};

void report(const char* name, const char* what, double calc, double bare, double target) {
  const double ratio = calc / bare;
  std::fprintf(stderr,
               "%s, %s: calculator %.1f ms, bare window %.1f ms, %.2fx (target %.2fx): %s\n", name,
               what, calc * 1e3, bare * 1e3, ratio, target, ratio <= target ? "met" : "missed");
}

// What the calculator's settings file holds before each of its runs; empty: what the last run
// left.
struct CalcCase {
  const char* name;
  const std::string* exe;
  std::string settings;
};

void run_calc_case(benchmark::State& state, const CalcCase& calc_case) {
  const std::string out = setup->work / "output";
  const auto calc_run = [&](WindowWatcher& watcher) {
    if (!calc_case.settings.empty()) {
      std::ofstream ini(fs::path(*calc_case.exe).replace_extension(".ini"), std::ios::trunc);
      ini << calc_case.settings;
      if (!ini.flush()) throw std::runtime_error("cannot write the settings file");
    }
    return run_startup(watcher, *calc_case.exe, setup->env, out);
  };
  Samples calc, bare;
  try {
    WindowWatcher watcher(setup->display);
    // Warm the page cache and the font cache so the first measured pair is not the odd one out;
    // this also leaves the calculator's settings file in place.
    calc_run(watcher);
    run_startup(watcher, setup->bare, setup->env, out);
    for (auto _ : state) {
      // Alternate the order so that neither program always runs right after the other.
      const bool calc_first = calc.map.size() % 2 == 0;
      StartupSample first =
          calc_first ? calc_run(watcher) : run_startup(watcher, setup->bare, setup->env, out);
      StartupSample second =
          calc_first ? run_startup(watcher, setup->bare, setup->env, out) : calc_run(watcher);
      const StartupSample& c = calc_first ? first : second;
      state.SetIterationTime(c.map_seconds);
      calc.add(c);
      bare.add(calc_first ? second : first);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (calc.map.empty()) return;
  const double calc_map = median(calc.map), bare_map = median(bare.map);
  const double calc_close = median(calc.close), bare_close = median(bare.close);
  const double calc_rss = median(calc.rss), bare_rss = median(bare.rss);
  state.counters["calc_map_ms"] = calc_map * 1e3;
  state.counters["bare_map_ms"] = bare_map * 1e3;
  state.counters["map_ratio"] = calc_map / bare_map;
  state.counters["calc_close_ms"] = calc_close * 1e3;
  state.counters["bare_close_ms"] = bare_close * 1e3;
  state.counters["close_ratio"] = calc_close / bare_close;
  state.counters["calc_rss_MiB"] = calc_rss;
  state.counters["bare_rss_MiB"] = bare_rss;
  state.counters["rss_ratio"] = calc_rss / bare_rss;
  report(calc_case.name, "time to window", calc_map, bare_map, kWindowTarget);
  report(calc_case.name, "time to close", calc_close, bare_close, kCloseTarget);
  std::fprintf(stderr, "%s, peak memory: calculator %.1f MiB, bare window %.1f MiB, %.2fx\n",
               calc_case.name, calc_rss, bare_rss, calc_rss / bare_rss);
}

void BM_Startup(benchmark::State& state) {
  run_calc_case(state, {"BM_Startup", &setup->calc, {}});
}

// A settings file that asks for a window far larger than any screen.
void BM_StartupOversized(benchmark::State& state) {
  run_calc_case(state, {"BM_StartupOversized", &setup->oversized, "[Form]\nW=70000\nH=70000\n"});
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
    fs::create_directory(s.work / "oversized");
    s.oversized = copy_into(s.work / "oversized", s.calc, "calc");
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
    for (auto* b : {benchmark::RegisterBenchmark("BM_Startup", BM_Startup),
                    benchmark::RegisterBenchmark("BM_StartupOversized", BM_StartupOversized)}) {
      b->Iterations(s.runs)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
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
