#include "runtime/float_to_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/printers.h"

namespace {

struct DecimalCase {
  double value;
  bool negative;
  int exponent;
  const char* digits;
};

TEST(FloatToDecimal, GivesFifteenDigitsRoundedHalfUpFromEighteen) {
  const DecimalCase cases[] = {
      // N = 333333333333333315: D16 is 3.
      {1.0 / 3, false, 0, "333333333333333"},
      // N = 1000000000000005000 reaches 10^18: divided by ten, E becomes 15, then D16 is 5.
      {100000000000000.5, false, 15, "100000000000001"},
      // Exactly 1.64335080348758499901…, but the 18-digit expansion ends in 500.
      {1.643350803487585, false, 1, "164335080348759"},
      {-0.5, true, 0, "5"},
      {1234.5, false, 4, "12345"},
      // A carry out of the first digit.
      {999999999999999.5, false, 16, "1"},
      // In [2^-877, 10^-264) the estimate is one too high and the leading zero is kept.
      {std::ldexp(1.0, -877), false, -263, "099241610332961"},
      {std::numeric_limits<double>::max(), false, 309, "179769313486232"},
      {std::numeric_limits<double>::denorm_min(), false, -323, "494065645841247"},
      {-std::numeric_limits<double>::min(), true, -307, "22250738585072"},
      // From E = 19 on, the scale 18 - E is negative and FPower10 divides. Multiplying by the
      // Extended nearest each reciprocal instead, at both steps or at either alone, moves N
      // across ...499.5 for some of these, and D16 with it; the last two reach 10^18 and are
      // divided by ten first. Worked out in exact rational arithmetic by
      // derive_division_rows.py beside this file; run it with python3 to print these rows, the
      // entries they divide by and the digits a reciprocal gives.
      {4.983086037128565e40, false, 41, "498308603712857"},
      {9.187087876874145e24, false, 25, "918708787687415"},
      {3.183637455646385e98, false, 99, "318363745564639"},
      {1.229350201277695e152, false, 153, "12293502012777"},
      {1.363949865908945e32, false, 33, "136394986590895"},
      {1.670843740236055e190, false, 191, "167084374023605"},
  };
  for (const DecimalCase& c : cases) {
    const TFloatRec rec = FloatToDecimal(c.value);
    const std::string row = DoubleText(c.value);
    EXPECT_EQ(rec.Kind, TFloatKind::Finite) << row;
    EXPECT_EQ(rec.Negative, c.negative) << row;
    EXPECT_EQ(rec.Exponent, c.exponent) << row;
    EXPECT_EQ(std::string(rec.Digits.data()), c.digits) << row;
  }
}

TEST(FloatToDecimal, MarksZeroInfinityAndNaN) {
  for (double zero : {0.0, -0.0}) {
    const TFloatRec rec = FloatToDecimal(zero);
    EXPECT_EQ(rec.Kind, TFloatKind::Finite);
    EXPECT_FALSE(rec.Negative);
    EXPECT_EQ(rec.Exponent, 0);
    EXPECT_EQ(rec.Digits[0], '\0');
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FloatToDecimal(inf).Kind, TFloatKind::Infinite);
  EXPECT_FALSE(FloatToDecimal(inf).Negative);
  EXPECT_TRUE(FloatToDecimal(-inf).Negative);
  const TFloatRec nan = FloatToDecimal(-std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan.Kind, TFloatKind::NaN);
  EXPECT_FALSE(nan.Negative);
}

}  // namespace
