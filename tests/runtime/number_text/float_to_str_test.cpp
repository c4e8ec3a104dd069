/*
 * Checks that FloatToStr writes doubles in a general format of at most fifteen significant digits,
 * switching to E notation for large and small magnitudes, with the decimal separator taken from
 * the TFormatSettings passed in or else from the global FormatSettings. A third test hands
 * FloatToText TFloatRec values built by hand (kind, sign, exponent, digit string), so its layout
 * branches are checked without going through a double. The test that uses the global settings
 * changes the shared FormatSettings and puts it back at its end.
 */
#include "runtime/float_to_str.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/float_to_text.h"
#include "tests/support/printers.h"

namespace {

// One value with its expected text for a point separator and for a comma separator; texts with no
// fractional part, such as 1E15, are the same in both.
struct TextCase {
  double value;
  const char16_t* text;
  const char16_t* withComma;
};

TEST(FloatToStr, WritesTheGeneralFormatWithFifteenDigits) {
  const double max = std::numeric_limits<double>::max();
  const double inf = std::numeric_limits<double>::infinity();
  // 999999999999999.375 and .5 fall on either side of the rounding to fifteen digits: the first
  // stays fixed, and the second carries into 1E15. 0.0001 is written fixed while 0.00001 switches
  // to E notation, and nextafter(0.0001, 0) still prints 0.0001 because it rounds back up at
  // fifteen digits. The 2^-877 row keeps the leading zero of its mantissa.
  const TextCase cases[] = {
      {1.0 / 3, u"0.333333333333333", u"0,333333333333333"},
      {2.0 / 3, u"0.666666666666667", u"0,666666666666667"},
      {10.0 / 3, u"3.33333333333333", u"3,33333333333333"},
      {0.1 + 0.2, u"0.3", u"0,3"},
      {1 - 0.9, u"0.1", u"0,1"},
      {-0.5, u"-0.5", u"-0,5"},
      {1234.5, u"1234.5", u"1234,5"},
      {1e14, u"100000000000000", u"100000000000000"},
      {999999999999999, u"999999999999999", u"999999999999999"},
      {999999999999999.375, u"999999999999999", u"999999999999999"},
      {999999999999999.5, u"1E15", u"1E15"},
      {1e15, u"1E15", u"1E15"},
      {1.5e15, u"1.5E15", u"1,5E15"},
      {123456789012345678.0, u"1.23456789012346E17", u"1,23456789012346E17"},
      {100000000000000.5, u"100000000000001", u"100000000000001"},
      {1.643350803487585, u"1.64335080348759", u"1,64335080348759"},
      {0.0001, u"0.0001", u"0,0001"},
      {std::nextafter(0.0001, 0.0), u"0.0001", u"0,0001"},
      {0.00001, u"1E-5", u"1E-5"},
      {0.0000123, u"1.23E-5", u"1,23E-5"},
      {1.5e-7, u"1.5E-7", u"1,5E-7"},
      {999999999999999.0 * 999999999999999.0, u"9.99999999999998E29", u"9,99999999999998E29"},
      {1e300 * 10, u"1E301", u"1E301"},
      {max, u"1.79769313486232E308", u"1,79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), u"4.94065645841247E-324",
       u"4,94065645841247E-324"},
      {std::ldexp(1.0, -877), u"0.99241610332961E-264", u"0,99241610332961E-264"},
      {0.0, u"0", u"0"},
      {-0.0, u"0", u"0"},
      {inf, u"INF", u"INF"},
      {-inf, u"-INF", u"-INF"},
      {std::numeric_limits<double>::quiet_NaN(), u"NAN", u"NAN"},
      // The layout's other branches: fixed with zeros filled in, and the smallest fixed value.
      {-120000, u"-120000", u"-120000"},
      {0.000123456789012345, u"0.000123456789012345", u"0,000123456789012345"},
      {-1.5e-300, u"-1.5E-300", u"-1,5E-300"},
  };
  const TFormatSettings point{u'.'};
  const TFormatSettings comma{u','};
  for (const TextCase& c : cases) {
    EXPECT_EQ(FloatToStr(c.value, point), QString::fromUtf16(c.text)) << DoubleText(c.value);
    EXPECT_EQ(FloatToStr(c.value, comma), QString::fromUtf16(c.withComma)) << DoubleText(c.value);
  }
}

TEST(FloatToStr, UsesTheGlobalSettingsByDefault) {
  const TFormatSettings saved = FormatSettings;
  // U+066B lies outside ASCII, so the expected text shows that the separator reaches the output as
  // this one UTF-16 unit.
  FormatSettings.DecimalSeparator = QChar(0x066B);
  EXPECT_EQ(FloatToStr(-2.5),
            u"-2\x066B"
            u"5");
  // Restores the shared global so that later tests see the original separator; a failed EXPECT_EQ
  // does not stop the test before this line.
  FormatSettings = saved;
}

TEST(FloatToText, LaysOutAnyDecimalForm) {
  struct Case {
    TFloatRec rec;
    const char16_t* text;
  };
  // Digits are read as 0.d1d2… × 10^Exponent. Exponent -3 with "5" is 0.0005 and is written fixed,
  // while -4 becomes 5E-5; exponent 3 with "12" is filled with a zero to give 120; 16 with fifteen
  // digits goes to E notation. An empty digit string prints 0 and drops the sign.
  const Case cases[] = {
      {{TFloatKind::Finite, false, 15, {"999999999999999"}}, u"999999999999999"},
      {{TFloatKind::Finite, true, 16, {"123456789012345"}}, u"-1.23456789012345E15"},
      {{TFloatKind::Finite, false, -3, {"5"}}, u"0.0005"},
      {{TFloatKind::Finite, false, -4, {"5"}}, u"5E-5"},
      {{TFloatKind::Finite, false, 1, {"5"}}, u"5"},
      {{TFloatKind::Finite, false, 3, {"12"}}, u"120"},
      {{TFloatKind::Finite, true, 0, {""}}, u"0"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(FloatToText(c.rec, u'.'), text) << text.toStdString();
  }
}

}  // namespace
