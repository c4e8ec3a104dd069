/*
 * Builds the single diagnostic line for a failed toolkit start from the messages captured while it
 * started and the raw standard-error text.
 */
#include "framework/display_failure_line.h"

namespace {

bool Serious(QtMsgType type) {
  return type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
}

}  // namespace

QByteArray DisplayFailureLine(const std::vector<TStartMessage>& said, const QByteArray& written,
                              bool display_unset) {
  const TStartMessage* chosen = nullptr;
  // The first serious message is kept as a fallback, but the first serious qt.qpa.xcb message
  // replaces it and ends the search.
  for (const TStartMessage& m : said) {
    if (!Serious(m.type)) continue;
    if (m.category == "qt.qpa.xcb") {
      chosen = &m;
      break;
    }
    if (!chosen) chosen = &m;
  }
  QByteArray reason;
  if (chosen) {
    // Past its first line, Qt's fatal message only adds that no platform could start.
    reason = chosen->text.section(u'\n', 0, 0).toLocal8Bit().simplified();
    if (chosen->category == "qt.qpa.xcb" && display_unset) reason += ": DISPLAY is not set";
  }
  const QByteArray more = written.simplified();
  // The raw text is collapsed to single spaces and joined with ": " only when a reason already
  // exists.
  if (!more.isEmpty()) reason += (reason.isEmpty() ? "" : ": ") + more;
  if (reason.isEmpty()) reason = "the toolkit ended its start without a reason";
  return "Cannot open the display: " + reason + "\n";
}
