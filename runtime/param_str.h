#pragma once

#include <QString>

// Keeps the process's arguments for ParamStr; start-up calls it once with main's arguments.
void SetCommandLine(int argc, char** argv);

// The argument at index (0 is the program as it was invoked), exactly as the process got it:
// bytes that are not UTF-8 are kept as DecodeFileName keeps them, so EncodeFileName gives the
// bytes back. Empty when there is no such argument.
QString ParamStr(int index);
