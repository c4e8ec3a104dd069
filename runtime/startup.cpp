#include "runtime/startup.h"

#include "runtime/format_settings.h"
#include "runtime/param_str.h"
#include "runtime/standard_streams.h"

void StartRuntime(int argc, char** argv) {
  OpenClosedStandardStreams();
  SetCommandLine(argc, argv);
  GetFormatSettings();
}
