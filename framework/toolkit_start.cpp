#include "framework/toolkit_start.h"

#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "framework/crash_signals.h"
#include "framework/display_failure_line.h"
#include "framework/standard_error.h"
#include "framework/standard_error_capture.h"

namespace {

// A page is more than any reason; what a library might flood the standard error with is cut.
constexpr qint64 kWrittenInLine = 4096;

// What the running start has captured and been told. Its message handler, an exit() and a crash
// during it all reach it.
struct TStarting {
  std::mutex lock;
  // Set outside a start, and by whichever of its ends passes the capture on: only one does.
  std::atomic<bool> ended{true};
  TStandardErrorCapture* capture = nullptr;
  QtMessageHandler previous = nullptr;
  // Each written into the capture by the previous handler, in its place among the bytes.
  std::vector<TStartMessage> said;
  // Qt aborts right after a warning or a critical message that its settings make fatal. An
  // abort in the thread that gave the last message, with nothing captured since, is taken for
  // that, and if_fatal is written then: made beforehand, as the abort arrives in a signal handler.
  pid_t warned_in = 0;
  qint64 warned_at = 0;
  QByteArray if_fatal;
};

TStarting& Starting() {
  static TStarting starting;
  return starting;
}

bool Claim(TStarting& s) {
  return !s.ended.exchange(true);
}

// The end that the program decides: the debug messages, which exist only when the user turned
// them on, as they were written, then the one line; the rest that was written is folded into it.
// Info messages are on by default, and Qt gives one as no platform starts.
QByteArray Ending(const TStarting& s) {
  QByteArray passed;
  QByteArray written;
  qint64 at = 0;
  const auto take = [&](qint64 to) {
    const qint64 room = kWrittenInLine - written.size();
    if (room > 0) written += s.capture->Read(at, std::min(to, at + room));
  };
  for (const TStartMessage& m : s.said) {
    take(m.begin);
    at = m.end;
    if (m.type == QtDebugMsg) passed += s.capture->Read(m.begin, m.end);
  }
  take(s.capture->Size());
  return passed + DisplayFailureLine(s.said, written, qEnvironmentVariableIsEmpty("DISPLAY"));
}

[[noreturn]] void End(TStarting& s, const QByteArray& ending) {
  s.capture->Restore();
  WriteStandardError(ending);
  // The program has written nothing yet, so there is nothing to finish.
  std::_Exit(1);
}

// Passes a message to the previous handler, which writes it into the capture, and notes where.
void CaptureMessage(QtMsgType type, const QMessageLogContext& context,
                    const QString& text) noexcept {
  TStarting& s = Starting();
  std::unique_lock<std::mutex> guard(s.lock);
  const QtMessageHandler previous = s.previous;
  if (s.ended || (type == QtFatalMsg && !Claim(s))) {
    // Another thread's message, sent as the start ended.
    guard.unlock();
    previous(type, context, text);
    return;
  }
  s.warned_in = 0;
  TStartMessage said{type, context.category, text, s.capture->Size(), s.capture->Size()};
  if (type == QtFatalMsg) {
    s.said.push_back(said);
    End(s, Ending(s));
  }
  previous(type, context, text);
  said.end = s.capture->Size();
  s.said.push_back(said);
  if (type == QtWarningMsg || type == QtCriticalMsg) {
    s.if_fatal = Ending(s);
    s.warned_in = gettid();
    s.warned_at = said.end;
  }
}

// A library's exit() during the start, as Xlib's when the connection breaks.
void EndAtExit() {
  TStarting& s = Starting();
  const std::lock_guard<std::mutex> guard(s.lock);
  if (Claim(s)) End(s, Ending(s));
}

// Written after what a crash passes on, which may be nothing: the toolkit's connection set-up can
// crash on a reply that a server gone away never sent, before anyone wrote a word.
const char* CrashLine(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "The toolkit crashed as it started: Segmentation fault\n";
    case SIGBUS:
      return "The toolkit crashed as it started: Bus error\n";
    case SIGILL:
      return "The toolkit crashed as it started: Illegal instruction\n";
    case SIGFPE:
      return "The toolkit crashed as it started: Floating point exception\n";
    default:
      return "The toolkit crashed as it started: Aborted\n";
  }
}

// In a signal handler, in the thread that crashed.
void BeforeCrash(int signal) {
  TStarting& s = Starting();
  if (!Claim(s)) return;
  if (signal == SIGABRT && s.lock.try_lock()) {
    if (s.warned_in == gettid() && s.capture->Size() == s.warned_at) {
      s.capture->Restore();
      WriteStandardError(s.if_fatal);
      _exit(1);
    }
    s.lock.unlock();
  }
  const qint64 size = s.capture->Size();
  s.capture->Restore();
  s.capture->PassOn(0, size);
  const char* line = CrashLine(signal);
  WriteStandardError(line, static_cast<qint64>(std::strlen(line)));
}

// The start returned, or threw: all that it captured is passed on as it came, and messages go
// where they went before.
void Finish(TStarting& s, TStandardErrorCapture& capture) {
  const std::lock_guard<std::mutex> guard(s.lock);
  qInstallMessageHandler(s.previous);
  if (Claim(s)) {
    const qint64 size = capture.Size();
    capture.Restore();
    capture.PassOn(0, size);
  }
  s.capture = nullptr;
  s.said.clear();
  s.if_fatal.clear();
}

}  // namespace

void GuardToolkitStart(const std::function<void()>& start) {
  TStarting& s = Starting();
  // Registered once the state exists, so that it runs before the state is destroyed.
  static const bool hooked = std::atexit(EndAtExit) == 0;
  static_cast<void>(hooked);
  TStandardErrorCapture capture;
  {
    const std::lock_guard<std::mutex> guard(s.lock);
    s.capture = &capture;
    s.said.clear();
    s.warned_in = 0;
    s.previous = qInstallMessageHandler(CaptureMessage);
    s.ended = false;
  }
  const TCrashSignals crashes(BeforeCrash);
  try {
    start();
  } catch (...) {
    Finish(s, capture);
    throw;
  }
  Finish(s, capture);
}

std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv) {
  std::unique_ptr<QApplication> qt;
  GuardToolkitStart([&] { qt = std::make_unique<QApplication>(argc, argv); });
  return qt;
}
