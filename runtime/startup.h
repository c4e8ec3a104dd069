#pragma once

// The process's exit status once the main routine ends; a failed start-up sets it to 1.
extern int ExitCode;

// The run-time's start: keeps the command line for ParamStr and takes the locale's number
// format, once, before any window exists.
void StartRuntime(int argc, char** argv);
