#pragma once

#include <cfloat>

// Every computation the calculator shows is defined on the x87 80-bit format: each operation is
// rounded once to a 64-bit significand, ties to even. long double is that format only on x86.
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "Extended needs the x87 80-bit long double (64-bit significand): build for x86");

using Extended = long double;
