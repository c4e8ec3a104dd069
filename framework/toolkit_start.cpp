#include "framework/toolkit_start.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
};

std::vector<THeldMessage>& Held() {
  static std::vector<THeldMessage> held;
  return held;
}

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    Held().push_back({type, context.file, context.line, context.function, context.category, text});
    return;
  }
  // The first thing the platform said is its reason; Qt's fatal message only adds that no
  // platform could start.
  QString reason = Held().empty() ? text.section(u'\n', 0, 0) : Held().front().text;
  reason = reason.trimmed();
  const QByteArray line = "Cannot open the display: " + reason.toLocal8Bit() + "\n";
  std::fputs(line.constData(), stderr);
  std::fflush(stderr);
  // The program has written nothing yet, so there is nothing to finish.
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv) {
  const QtMessageHandler previous = qInstallMessageHandler(HoldWhileStarting);
  auto qt = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  for (const THeldMessage& m : Held()) {
    const QMessageLogContext context(m.file, m.line, m.function, m.category);
    previous(m.type, context, m.text);
  }
  Held().clear();
  return qt;
}
