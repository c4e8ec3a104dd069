#include "runtime/signal_hold.h"

#include <pthread.h>

#include <atomic>

namespace {

std::atomic<bool> holding{false};
std::atomic<bool> caught[NSIG];

static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");

// Runs on whichever thread the kernel chose. Once the hold has ended, a signal noted too late
// for the release to see it acts here, with the default action it had.
void Note(int signal) {
  caught[signal] = true;
  if (!holding) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
  }
}

}  // namespace

TSignalHold::TSignalHold() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kSignals) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &saved_mask_);

  struct sigaction note = {};
  note.sa_handler = Note;
  note.sa_flags = SA_RESTART;
  sigfillset(&note.sa_mask);
  holding = true;
  for (int i = 0; i < kCount; ++i) {
    caught[kSignals[i]] = false;
    if (sigaction(kSignals[i], nullptr, &saved_actions_[i]) != 0) continue;
    // Ignored signals and the program's own handlers are left as they are.
    if ((saved_actions_[i].sa_flags & SA_SIGINFO) != 0 || saved_actions_[i].sa_handler != SIG_DFL) {
      continue;
    }
    replaced_[i] = sigaction(kSignals[i], &note, nullptr) == 0;
  }
}

TSignalHold::~TSignalHold() {
  holding = false;
  for (int i = 0; i < kCount; ++i) {
    if (!replaced_[i]) continue;
    sigaction(kSignals[i], &saved_actions_[i], nullptr);
    // Pending on this thread, which still blocks it, until the mask is restored below.
    if (caught[kSignals[i]]) raise(kSignals[i]);
  }
  pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
}

void TSignalHold::ConsumeFileSizeSignal() {
  sigset_t file_size;
  sigemptyset(&file_size);
  sigaddset(&file_size, SIGXFSZ);
  const timespec now = {0, 0};
  sigtimedwait(&file_size, nullptr, &now);
}
