#pragma once

#include <QApplication>
#include <functional>
#include <memory>

// Starts Qt's application with the given command line, which must outlive it, through
// GuardToolkitStart.
std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv);

// Runs start, the toolkit's start, so that what the libraries write to descriptor 2 themselves
// (the X server's refusal, say) and what the toolkit says in its messages reaches the standard
// error however the start ends:
// - it returns: both are passed on, in their order;
// - the program ends it, when Qt gives a fatal message (no platform could start, or a warning
//   that QT_FATAL_WARNINGS makes fatal) or a library calls exit() (Xlib, as the X connection
//   breaks): the debug messages that the user turned on, then one line, "Cannot open the
//   display: " and the reason, into which the rest is folded; exit status 1;
// - it crashes: all of it is passed on first, then a line that names the crash, and the crash
//   goes on with the same signal.
void GuardToolkitStart(const std::function<void()>& start);
