/*
 * Pos turns indexOf's 0-based index, or -1 when absent, into 1-based or 0.
 */
#include "runtime/strings.h"

QString IntToStr(int value) {
  return QString::number(value);
}

qsizetype Pos(const QString& sub, const QString& s, qsizetype offset) {
  if (offset < 1 || sub.isEmpty()) return 0;
  return s.indexOf(sub, offset - 1, Qt::CaseSensitive) + 1;
}
