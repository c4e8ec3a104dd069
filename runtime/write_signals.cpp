#include "runtime/write_signals.h"

#include <signal.h>

void IgnoreWriteSignals() {
  // An ignored disposition outlives exec; the program starts no other program, and one that it
  // would start must be given the default actions back.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}
