#pragma once

#include <QApplication>
#include <memory>

// Starts Qt's application with the given command line, which must outlive it. When Qt's platform
// cannot start (no display, or one where nothing listens), Qt would abort the process; here that
// is a start-up failure instead: one line on standard error with the toolkit's reason, and exit
// status 1. That line also carries what the X libraries wrote to descriptor 2 themselves, such
// as the server's refusal; while the toolkit starts, the standard error is captured for it. Once
// the toolkit has started, its messages and the captured bytes are passed on, in their order.
std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv);
