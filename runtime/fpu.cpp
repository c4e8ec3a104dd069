#include "runtime/fpu.h"

#include <cmath>

#include "runtime/exceptions.h"

namespace fpu {
namespace {

// Operands are never NaN here (no number text reads as NaN), so a NaN result is an invalid
// operation and an infinite result from finite operands is an overflow.
Extended Checked(Extended result, Extended a, Extended b) {
  if (std::isnan(result)) throw EInvalidOp();
  if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) throw EOverflow();
  return result;
}

}  // namespace

Extended Add(Extended a, Extended b) {
  return Checked(a + b, a, b);
}

Extended Subtract(Extended a, Extended b) {
  return Checked(a - b, a, b);
}

Extended Multiply(Extended a, Extended b) {
  return Checked(a * b, a, b);
}

Extended Divide(Extended a, Extended b) {
  // A zero divisor is an error only for a finite dividend: an infinity divided by zero stays
  // infinite.
  if (b == 0 && !std::isinf(a)) {
    if (a == 0 || std::isnan(a)) throw EInvalidOp();
    throw EZeroDivide();
  }
  return Checked(a / b, a, b);
}

double ToDouble(Extended x) {
  const auto d = static_cast<double>(x);
  if (std::isinf(d) && std::isfinite(x)) throw EOverflow();
  return d;
}

}  // namespace fpu
