#pragma once

#include <signal.h>

// Holds the signals that end a process (SIGTERM, SIGINT, SIGHUP, SIGQUIT) and SIGXFSZ for the
// life of the object, so that a file replace is never cut half-way; those that came meanwhile
// act, with their own dispositions, once it is released. Blocking alone is not enough where
// other threads run (the toolkit's): the kernel would hand a process-wide signal to one of
// them, so a signal left at its default action is caught and noted meanwhile, then raised again.
// SIGXFSZ held makes a write over the file size limit fail with EFBIG instead of ending the
// process. Not nestable; one thread at a time.
class TSignalHold {
 public:
  TSignalHold();
  TSignalHold(const TSignalHold&) = delete;
  TSignalHold& operator=(const TSignalHold&) = delete;
  ~TSignalHold();

  // Drops the SIGXFSZ that this thread's own write raised: its EFBIG is reported instead.
  static void ConsumeFileSizeSignal();

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ};
  static constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

  sigset_t saved_mask_;
  struct sigaction saved_actions_[kCount];
  bool replaced_[kCount] = {};
};
