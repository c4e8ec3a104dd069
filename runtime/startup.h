#pragma once

// The run-time's start: keeps the command line for ParamStr and takes the locale's number
// format, once, before any window exists.
void StartRuntime(int argc, char** argv);
