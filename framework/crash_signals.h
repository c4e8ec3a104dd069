#pragma once

// While it lives, a crash signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) first calls `first`,
// once, in the thread that received it; then the crash goes on as it would have: the previous
// actions are put back, and the signal comes again with them, from the faulting instruction or
// raised anew, so that a core dump or a sanitizer's report still follows. `first` may end the
// process itself; it runs in a signal handler. Not nestable.
class TCrashSignals {
 public:
  explicit TCrashSignals(void (*first)(int signal));
  TCrashSignals(const TCrashSignals&) = delete;
  TCrashSignals& operator=(const TCrashSignals&) = delete;
  ~TCrashSignals();
};
