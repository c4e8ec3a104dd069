/*
 * Tests GuardToolkitStart by running each start in a forked child whose standard error is a pipe,
 * then comparing the exact bytes and the exit status. A start that returns leaves messages and
 * library writes interleaved in order. A start that ends the process is reported as one "Cannot
 * open the display" line built from the reason found. A crash passes the earlier output on and
 * adds a line naming the signal. Environment variables that shape Qt's messages are cleared in
 * each child so rows do not depend on the caller.
 */
#include "framework/toolkit_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "tests/support/printers.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
// Under the sanitizer a segmentation fault ends in its own report and an abort, which the loop
// allows for.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Non-default categories, whose names appear as prefixes in the expected output.
Q_LOGGING_CATEGORY(lcXcb, "qt.qpa.xcb")
Q_LOGGING_CATEGORY(lcPlugin, "qt.qpa.plugin")
Q_LOGGING_CATEGORY(lcFactory, "qt.core.plugin.factoryloader")

constexpr const char* kNoPlatform =
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: xcb.\n";

// A library's own write to descriptor 2.
void Write(const char* text) {
  // A failed write ends the child with 99, a status no row expects.
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) _exit(99);
}

// A write to a page that takes none.
void Fault() {
  // The page allows no access, so the store raises SIGSEGV.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

// How a child process ended: what reached its standard error, and its exit status or minus the
// signal that ended it.
struct TEnd {
  QByteArray err;
  int status;
};

// Flushing before fork keeps buffered stdio output from being written twice. The child points
// descriptor 2 at the pipe and exits with 0 if the body returns. The parent closes its write end
// so that read returns 0 once the child is gone, and retries reads interrupted by EINTR.
TEnd RunInChild(const std::function<void()>& body) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {"no pipe", 1000};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDERR_FILENO);
    body();
    std::exit(0);
  }
  close(fds[1]);
  // 1000 stays as the status when the child could not be waited for.
  TEnd end{{}, 1000};
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) end.err.append(buffer, n);
    if (n < 0 && errno != EINTR) break;
  }
  close(fds[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    end.status = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  }
  return end;
}

TEST(ToolkitStartTest, WhatTheToolkitWasToldReachesStandardErrorHoweverTheStartEnds) {
  struct TRow {
    const char* name;
    // DISPLAY for the start; null: unset.
    const char* display;
    std::function<void()> start;
    // Exactly what reaches the standard error, the message after the start included.
    QByteArray err;
    // The exit status, or minus the signal.
    int status;
  };
  const TRow rows[] = {
      {"the start returns", ":5",
       [] {
         Write("library before\n");
         qCWarning(lcXcb, "a warning");
         Write("library between\n");
         qDebug("a debug message");
         Write("library after\n");
       },
       "library before\nqt.qpa.xcb: a warning\nlibrary between\na debug message\nlibrary after\n"
       "after the start\n",
       0},
      {"a library exits", ":5",
       [] {
         // The reason joins the warning and the library's text with ": ", and runs of white space,
         // including CR and newline, collapse to one space: "XIO:  fatal" becomes "XIO: fatal".
         qWarning("The X11 connection broke: I/O error (code 1)");
         Write(
             "XIO:  fatal IO error 104 (Connection reset by peer) on X server \":5\"\r\n"
             "      after 7 requests.\n");
         std::exit(1);
       },
       "Cannot open the display: The X11 connection broke: I/O error (code 1): XIO: fatal IO "
       "error 104 (Connection reset by peer) on X server \":5\" after 7 requests.\n",
       1},
      // Another platform tried first, and Qt's info as it gives up, are not the reason.
      {"no platform starts", nullptr,
       [] {
         // Only the xcb warning becomes the reason: its trailing space goes, and "DISPLAY is not
         // set" is added because this row leaves DISPLAY unset. The qFatal text and the plugin
         // messages are not shown.
         qCWarning(lcPlugin, "Could not find the Qt platform plugin \"wayland\" in \"\"");
         qCWarning(lcXcb, "could not connect to display ");
         qCInfo(lcPlugin,
                "Could not load the Qt platform plugin \"xcb\" in \"\" even though it "
                "was found.");
         qFatal("%s", kNoPlatform);
       },
       "Cannot open the display: could not connect to display: DISPLAY is not set\n", 1},
      {"a warning made fatal, after debug messages", ":5",
       [] {
         // Debug messages are printed as they come, and the library's later write is appended to
         // the fatal warning as part of the reason.
         QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
         qputenv("QT_FATAL_WARNINGS", "1");
         qCDebug(lcXcb, "Has MIT-SHM : true");
         qCDebug(lcFactory, "checking directory path \"/p\" ...");
         Write("Authorization required, but no authorization protocol specified\n");
         qCWarning(lcXcb, "could not connect to display :5");
       },
       "qt.qpa.xcb: Has MIT-SHM : true\nqt.core.plugin.factoryloader: checking directory path "
       "\"/p\" ...\nCannot open the display: could not connect to display :5: Authorization "
       "required, but no authorization protocol specified\n",
       1},
      {"a critical message made fatal", ":5",
       [] {
         qputenv("QT_FATAL_CRITICALS", "1");
         qCritical("a critical message");
       },
       "Cannot open the display: a critical message\n", 1},
      {"nothing names a reason", ":5",
       [] {
         // The debug message passes through, while the info message does not show. An exit with no
         // warning gets the fixed text "without a reason".
         QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
         qCDebug(lcXcb, "Has MIT-SHM : true");
         qCInfo(lcXcb, "an info message");
         std::exit(1);
       },
       "qt.qpa.xcb: Has MIT-SHM : true\n"
       "Cannot open the display: the toolkit ended its start without a reason\n",
       1},
      {"a crash", ":5",
       [] {
         // The crash row passes earlier output through unchanged, and the status is minus the
         // signal, so the signal still ends the process.
         Write("library before\n");
         qWarning("a warning");
         Write("library after\n");
         Fault();
       },
       "library before\na warning\nlibrary after\n"
       "The toolkit crashed as it started: Segmentation fault\n",
       -SIGSEGV},
      // As an assertion of a library does.
      {"an abort after a write", ":5",
       [] {
         qWarning("a warning");
         Write("calc: xcb_io.c:278: poll_for_event: Assertion failed.\n");
         std::abort();
       },
       "a warning\ncalc: xcb_io.c:278: poll_for_event: Assertion failed.\n"
       "The toolkit crashed as it started: Aborted\n",
       -SIGABRT},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The variables that set Qt's message pattern, logging rules and fatal levels, along with
    // DISPLAY, are cleared so each row starts the same.
    const TEnd end = RunInChild([&row] {
      for (const char* name : {"QT_MESSAGE_PATTERN", "QT_LOGGING_RULES", "QT_FATAL_WARNINGS",
                               "QT_FATAL_CRITICALS", "DISPLAY"}) {
        qunsetenv(name);
      }
      if (row.display) qputenv("DISPLAY", row.display);
      GuardToolkitStart(row.start);
      qWarning("after the start");
    });
    // The expected text must still come first, and the status is the sanitizer's abort instead of
    // SIGSEGV.
    if (row.status == -SIGSEGV && kAddressSanitizer) {
      // The sanitizer's own report follows, and its abort.
      EXPECT_TRUE(end.err.startsWith(row.err)) << end.err.toStdString();
      EXPECT_TRUE(end.err.contains("AddressSanitizer: SEGV")) << end.err.toStdString();
      EXPECT_EQ(end.status, -SIGABRT);
    } else {
      EXPECT_EQ(end.err, row.err);
      EXPECT_EQ(end.status, row.status);
    }
  }
}

}  // namespace
