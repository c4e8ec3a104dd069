#pragma once

#include <QByteArray>
#include <QtGlobal>

// While it lives, what is written to descriptor 2 goes to a file in memory instead, where it can
// be read before it is passed on: libraries write there directly, past any message handler. When
// descriptor 2 is closed or cannot be redirected, nothing is captured. Not nestable. Size,
// PassOn and Restore are safe in a signal handler.
class TStandardErrorCapture {
 public:
  TStandardErrorCapture();
  TStandardErrorCapture(const TStandardErrorCapture&) = delete;
  TStandardErrorCapture& operator=(const TStandardErrorCapture&) = delete;
  ~TStandardErrorCapture();

  // How many bytes were captured so far.
  qint64 Size() const noexcept;
  // The captured bytes from offset `from` up to `to`.
  QByteArray Read(qint64 from, qint64 to) const;
  // Writes the captured bytes from offset `from` up to `to` to descriptor 2.
  void PassOn(qint64 from, qint64 to) const noexcept;
  // Puts the standard error back; what is captured stays readable.
  void Restore() noexcept;

 private:
  int file_ = -1;
  int saved_ = -1;
  int saved_flags_ = 0;
};
