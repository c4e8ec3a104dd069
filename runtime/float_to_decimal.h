#pragma once

#include <array>

// The decimal form of a Double: 0.d1...dk x 10^Exponent with at most 15 digits and no
// trailing zeros. Zero has no digits and Exponent 0. d1 is 0 for the few Doubles whose decimal
// exponent estimate comes out one too high (2^-877 reads 0.099241610332961 x 10^-263).
enum class TFloatKind { Finite, Infinite, NaN };

// The significant digits of every number text.
inline constexpr int kFloatPrecision = 15;

struct TFloatRec {
  TFloatKind Kind = TFloatKind::Finite;
  bool Negative = false;
  short Exponent = 0;
  std::array<char, kFloatPrecision + 1> Digits{};  // ASCII digits, NUL-terminated
};

TFloatRec FloatToDecimal(double value);
