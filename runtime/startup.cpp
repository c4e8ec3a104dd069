/*
 * Calls the four start-up steps in a fixed order, signal handling and standard streams first.
 */
#include "runtime/startup.h"

#include "runtime/format_settings.h"
#include "runtime/param_str.h"
#include "runtime/standard_streams.h"
#include "runtime/write_signals.h"

void StartRuntime(int argc, char** argv) {
  IgnoreWriteSignals();
  OpenClosedStandardStreams();
  SetCommandLine(argc, argv);
  GetFormatSettings();
}
