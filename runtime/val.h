#pragma once

#include <QString>

#include "runtime/extended.h"

// The run-time's locale-independent number parse.
struct TValResult {
  // The number; after an error, the digits read before it, neither scaled nor signed.
  Extended Value = 0;
  // 0 when the whole text is a number, else the 1-based position of the first character that
  // breaks the grammar (the end of the text counts as length + 1).
  qsizetype ErrorPos = 0;
};

// Raises EOverflow when the digits or their scaling pass the Extended range.
TValResult Val(const QString& s);
