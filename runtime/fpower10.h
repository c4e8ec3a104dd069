#pragma once

#include "runtime/extended.h"

// x scaled by 10^n through the run-time's table of 56 Extended powers of ten; each product or
// quotient is rounded to Extended and raises EOverflow beyond its range.
Extended FPower10(Extended x, int n);
