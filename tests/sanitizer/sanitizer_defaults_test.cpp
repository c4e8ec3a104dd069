// What the options built into every sanitized executable make of an error, in a child: an end by
// SIGABRT, which no exit status that the program chooses can pass for; and a leak held by a system
// library, which the built-in suppressions let pass.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Read at run time, so that the compiler can neither fold nor flag what is done with them.
volatile int gIndex = 4;
volatile int gLargest = INT_MAX;

void OverflowHeapBuffer() {
  char* buffer = new char[4];
  buffer[gIndex] = 1;
  delete[] buffer;
}

void OverflowSignedInteger() {
  const int sum = gLargest + gIndex;
  gIndex = sum;
}

// Allocates in a thread of its own that ends before the exit: no stack that the leak check scans
// can still hold the address.
void LeakThenExit(void* (*allocate)(std::size_t)) {
  std::thread([allocate] { static_cast<void>(allocate(64)); }).join();
  std::exit(0);
}

void LeakThroughGlib() {
  void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW);
  void* g_malloc = glib != nullptr ? dlsym(glib, "g_malloc") : nullptr;
  if (g_malloc == nullptr) std::_Exit(2);
  LeakThenExit(reinterpret_cast<void* (*)(std::size_t)>(g_malloc));
}

struct Row {
  const char* what;
  void (*run)();
  std::function<bool(int)> ending;
  const char* report;
};

TEST(SanitizerDefaultsTest, AnErrorEndsTheProcessWithSigabrt) {
  const Row rows[] = {
      {"heap buffer overflow", OverflowHeapBuffer, ::testing::KilledBySignal(SIGABRT),
       "AddressSanitizer: heap-buffer-overflow"},
      {"signed integer overflow", OverflowSignedInteger, ::testing::KilledBySignal(SIGABRT),
       "runtime error: signed integer overflow"},
      {"leak", [] { LeakThenExit([](std::size_t size) { return std::malloc(size); }); },
       ::testing::KilledBySignal(SIGABRT), "LeakSanitizer: detected memory leaks"},
      {"leak held by glib", LeakThroughGlib, ::testing::ExitedWithCode(0), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EXIT(row.run(), row.ending, row.report);
  }
}

TEST(SanitizerDefaultsTest, TheLeakSuppressionsAreTheListInTheSources) {
  std::ifstream file(CALC_LSAN_SUPP);
  ASSERT_TRUE(file) << CALC_LSAN_SUPP;
  std::ostringstream list;
  list << file.rdbuf();
  EXPECT_EQ(__lsan_default_suppressions(), list.str());
}

}  // namespace
