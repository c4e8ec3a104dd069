#include "runtime/startup.h"

#include "runtime/format_settings.h"
#include "runtime/param_str.h"

void StartRuntime(int argc, char** argv) {
  SetCommandLine(argc, argv);
  GetFormatSettings();
}
