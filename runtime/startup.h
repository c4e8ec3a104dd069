#pragma once

// The run-time's start, first thing in main: has writes that cannot go through fail instead of
// ending the process, fills any closed standard stream with /dev/null, keeps the command line
// for ParamStr and takes the locale's number format, once, before any window exists.
void StartRuntime(int argc, char** argv);
