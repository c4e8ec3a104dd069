#include "framework/toolkit_start.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "framework/standard_error.h"
#include "framework/standard_error_capture.h"

namespace {

// A message of the toolkit, kept to be passed on later. The file, function and category of a
// message context are string literals, so the pointers stay good.
struct THeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
  // How much of the captured standard error came before it, to keep the two in their order.
  qint64 after;
};

struct TStarting {
  std::mutex lock;
  std::vector<THeldMessage> held;
  // Null once the toolkit has started.
  TStandardErrorCapture* capture = nullptr;
  QtMessageHandler previous = nullptr;
};

TStarting& Starting() {
  static TStarting starting;
  return starting;
}

// The X platform's reason comes first: it is the platform this program runs on, and one tried
// before it (Wayland's, when WAYLAND_DISPLAY is set) may only say that it is not installed.
// What the X libraries wrote to the standard error directly, such as the server's refusal,
// follows it.
QByteArray Reason(const std::vector<THeldMessage>& held, const QString& fatal,
                  const QByteArray& written) {
  const auto from_x = std::find_if(held.begin(), held.end(), [](const THeldMessage& m) {
    return m.category && std::strcmp(m.category, "qt.qpa.xcb") == 0;
  });
  const THeldMessage* chosen = from_x != held.end() ? &*from_x
                               : held.empty()       ? nullptr
                                                    : &held.front();
  // Qt's fatal message only adds that no platform could start.
  QByteArray reason = (chosen ? chosen->text : fatal.section(u'\n', 0, 0)).toLocal8Bit().trimmed();
  if (from_x != held.end() && qEnvironmentVariableIsEmpty("DISPLAY")) {
    reason += ": DISPLAY is not set";
  }
  const QByteArray more = written.simplified();
  if (!more.isEmpty()) reason += ": " + more;
  return reason;
}

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  TStarting& starting = Starting();
  std::unique_lock<std::mutex> guard(starting.lock);
  if (!starting.capture) {
    // Another thread's message, sent as the start ended.
    const QtMessageHandler previous = starting.previous;
    guard.unlock();
    previous(type, context, text);
    return;
  }
  if (type != QtFatalMsg) {
    starting.held.push_back({type, context.file, context.line, context.function, context.category,
                             text, starting.capture->Size()});
    return;
  }
  starting.capture->Restore();
  // A page is more than any reason; what a library might flood it with is cut.
  const QByteArray written = starting.capture->Read(0, 4096);
  WriteStandardError("Cannot open the display: " + Reason(starting.held, text, written) + "\n");
  // The program has written nothing yet, so there is nothing to finish.
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv) {
  TStarting& starting = Starting();
  TStandardErrorCapture capture;
  {
    const std::lock_guard<std::mutex> guard(starting.lock);
    starting.capture = &capture;
    starting.previous = qInstallMessageHandler(HoldWhileStarting);
  }
  auto qt = std::make_unique<QApplication>(argc, argv);
  const QtMessageHandler previous = starting.previous;
  qInstallMessageHandler(previous);

  const std::lock_guard<std::mutex> guard(starting.lock);
  capture.Restore();
  // Passed on unchanged, in the order it came.
  qint64 passed = 0;
  for (const THeldMessage& m : starting.held) {
    WriteStandardError(capture.Read(passed, m.after));
    passed = m.after;
    const QMessageLogContext context(m.file, m.line, m.function, m.category);
    previous(m.type, context, m.text);
  }
  WriteStandardError(capture.Read(passed, capture.Size()));
  starting.held.clear();
  starting.capture = nullptr;
  return qt;
}
