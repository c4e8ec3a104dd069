// Linked into every sanitized executable: the options the suite relies on and the leak
// suppressions, built in so that no file is read at start-up, whoever runs the program and from
// wherever. Options given in the environment still take precedence. An error ends the process
// with SIGABRT, so that it cannot pass for an exit status the program itself chose; libFuzzer
// reports a crash by itself.

#define CALC_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

CALC_SANITIZER_HOOK const char* __asan_default_options() {
#ifdef CALC_FUZZ_TARGET
  return "detect_leaks=1";
#else
  return "detect_leaks=1:abort_on_error=1";
#endif
}

CALC_SANITIZER_HOOK const char* __lsan_default_options() {
  return "print_suppressions=0";
}

CALC_SANITIZER_HOOK const char* __lsan_default_suppressions() {
  return
#include "lsan_supp.inc"
      ;
}

CALC_SANITIZER_HOOK const char* __ubsan_default_options() {
#ifdef CALC_FUZZ_TARGET
  return "print_stacktrace=1:halt_on_error=1";
#else
  return "print_stacktrace=1:halt_on_error=1:abort_on_error=1";
#endif
}
