#pragma once

#include <QApplication>
#include <memory>

// Starts Qt's application with the given command line, which must outlive it. When Qt's platform
// cannot start (no display, or one where nothing listens), Qt would abort the process; here that
// is a start-up failure instead: one line on standard error with the toolkit's reason, and exit
// status 1. The toolkit's messages while it starts are held until it has started, then passed on.
std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv);
