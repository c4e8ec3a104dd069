#include "runtime/float_to_decimal.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/extended.h"
#include "runtime/fpower10.h"

namespace {

constexpr int kExpansion = 18;

// e2 with 2^e2 <= |value| < 2^(e2+1); subnormals get their true exponent, down to -1074.
int BinaryExponent(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased != 0) return biased - 1023;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  return static_cast<int>(std::bit_width(fraction)) - 1 - 1074;
}

// Writes n as exactly 18 digits, leading zeros included.
void WriteExpansion(std::uint64_t n, char* out) {
  for (int i = kExpansion - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

}  // namespace

TFloatRec FloatToDecimal(double value) {
  TFloatRec rec;
  if (std::isnan(value)) {
    rec.Kind = TFloatKind::NaN;
    return rec;
  }
  if (std::isinf(value)) {
    rec.Kind = TFloatKind::Infinite;
    rec.Negative = value < 0;
    return rec;
  }
  if (value == 0) return rec;  // -0 included: zero carries no sign
  rec.Negative = std::signbit(value);

  // The decimal exponent estimate: 19728 / 65536 lies just below log10 2, and the shift
  // rounds toward minus infinity.
  int exponent = ((BinaryExponent(value) * 19728) >> 16) + 1;

  // std::rint rounds to the nearest integer, ties to even (the default rounding mode).
  Extended n = std::rint(FPower10(std::fabs(static_cast<Extended>(value)), kExpansion - exponent));
  if (n >= 1e18L) {
    // The estimate was one too low. The quotient is rounded to Extended, then to an integer.
    n = n / 10;
    ++exponent;
  }
  n = std::rint(n);

  char digits[kExpansion];
  WriteExpansion(static_cast<std::uint64_t>(n), digits);

  // Half-up on the 16th digit; the 17th and 18th are never looked at.
  int count = kFloatPrecision;
  if (digits[kFloatPrecision] >= '5') {
    int last = kFloatPrecision - 1;
    while (last >= 0 && digits[last] == '9') --last;
    if (last < 0) {
      digits[0] = '1';
      count = 1;
      ++exponent;
    } else {
      ++digits[last];
      count = last + 1;
    }
  } else {
    while (count > 0 && digits[count - 1] == '0') --count;
  }

  std::memcpy(rec.Digits.data(), digits, static_cast<std::size_t>(count));
  rec.Digits[static_cast<std::size_t>(count)] = '\0';
  rec.Exponent = static_cast<short>(exponent);
  return rec;
}
