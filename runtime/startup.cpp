#include "runtime/startup.h"

#include "runtime/format_settings.h"
#include "runtime/param_str.h"

int ExitCode = 0;

void StartRuntime(int argc, char** argv) {
  SetCommandLine(argc, argv);
  GetFormatSettings();
}
