#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

// A message that the toolkit gave while it started.
struct TStartMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
  // Where the message as written lies in the captured standard error: [begin, end).
  qint64 begin = 0;
  qint64 end = 0;
};

// The one line, with its line feed, that says why the toolkit could not start: "Cannot open the
// display: " and the reason. The reason is the first message of warning severity or worse, the
// X platform's (category qt.qpa.xcb) before any other: it is the platform this program runs on,
// and one tried before it (Wayland's, when WAYLAND_DISPLAY is set) may only say that it is not
// installed. Debug and info messages are never the reason. What the libraries wrote to the
// standard error themselves, such as the server's refusal, follows it.
QByteArray DisplayFailureLine(const std::vector<TStartMessage>& said, const QByteArray& written,
                              bool display_unset);
