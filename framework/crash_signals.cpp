#include "framework/crash_signals.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {

constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::array<struct sigaction, kCrashSignals.size()> previous;
std::atomic<void (*)(int)> first{nullptr};

void PutBack() {
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &previous[i], nullptr);
  }
}

void OnCrash(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  // First, so that a fault in `first` ends as the crash would have.
  PutBack();
  if (void (*const call)(int) = first.exchange(nullptr)) call(signal);
  // A signal that was sent, by abort() for one, does not come again by itself; a fault does, as
  // the handler returns to the faulting instruction.
  if (info->si_code <= 0) raise(signal);
  errno = saved;
}

}  // namespace

TCrashSignals::TCrashSignals(void (*call)(int signal)) {
  struct sigaction crash = {};
  crash.sa_sigaction = OnCrash;
  // On the alternate stack where one is set up, as a sanitizer does for its own handler.
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&crash.sa_mask);
  first = call;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &crash, &previous[i]);
  }
}

TCrashSignals::~TCrashSignals() {
  first = nullptr;
  PutBack();
}
