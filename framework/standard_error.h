#pragma once

#include <QByteArray>
#include <QtGlobal>

// Writes all of data to descriptor 2, or as much as it takes. A descriptor that someone made
// non-blocking is waited for as a blocking one would be. Safe in a signal handler.
void WriteStandardError(const char* data, qint64 size) noexcept;

inline void WriteStandardError(const QByteArray& data) noexcept {
  WriteStandardError(data.constData(), data.size());
}
