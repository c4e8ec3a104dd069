#include "calculator/sdbl.h"

#include "runtime/fpu.h"
#include "runtime/val.h"

double SDbl(const QString& s) {
  if (s.isEmpty()) return 0.0;
  const TValResult r = Val(s);
  // Rounded before the error position is looked at: digits beyond the Double range overflow
  // even in a malformed text.
  const double d = fpu::ToDouble(r.Value);
  return r.ErrorPos == 0 ? d : 0.0;
}
