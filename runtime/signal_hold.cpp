#include "runtime/signal_hold.h"

#include <pthread.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t caught[NSIG];

void Note(int signal) {
  caught[signal] = 1;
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
  for (int i = 0; i < kCount; ++i) {
    caught[kSignals[i]] = 0;
    if (sigaction(kSignals[i], nullptr, &saved_actions_[i]) != 0) continue;
    // Ignored signals and the program's own handlers are left as they are.
    if ((saved_actions_[i].sa_flags & SA_SIGINFO) != 0 ||
        saved_actions_[i].sa_handler != SIG_DFL) {
      continue;
    }
    replaced_[i] = sigaction(kSignals[i], &note, nullptr) == 0;
  }
}

TSignalHold::~TSignalHold() {
  for (int i = 0; i < kCount; ++i) {
    if (!replaced_[i]) continue;
    sigaction(kSignals[i], &saved_actions_[i], nullptr);
    // Pending on this thread, which still blocks it, until the mask is restored below.
    if (caught[kSignals[i]] != 0) raise(kSignals[i]);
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
