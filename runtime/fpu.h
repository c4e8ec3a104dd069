#pragma once

#include "runtime/extended.h"

// Arithmetic as the floating-point unit runs it with invalid operations, division by zero and
// overflow unmasked: those raise EInvalidOp, EZeroDivide and EOverflow; underflow, denormals
// and inexact results stay silent. Each operation rounds once to Extended.
namespace fpu {

Extended Add(Extended a, Extended b);
Extended Subtract(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);

// The store to a Double: rounds to nearest, ties to even; a finite value that rounds beyond
// the Double range raises EOverflow, an infinity passes unchanged.
double ToDouble(Extended x);

}  // namespace fpu
