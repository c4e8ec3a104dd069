/*
 * Checks ReadInteger's text-to-integer rules on a single key parsed by TIniModel::Parse, with no
 * file involved. Decimal values take an optional sign and must fit in int. Hex values take a 0x,
 * 0X, $, x or X prefix and are read as a 32-bit pattern, so $FFFFFFFF gives -1. Any other text, an
 * overflow or a missing section or key gives the caller's default.
 */
#include <gtest/gtest.h>

#include <climits>

#include "runtime/ini_model.h"

namespace {

// No table case expects this value, so a fallback can never be confused with a parsed result.
constexpr int kDefault = 4711;

struct ValueCase {
  const char* name;
  QByteArray text;
  int expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

// On the text alone: the file around it is not the point here.
class ReadIntegerTest : public ::testing::TestWithParam<ValueCase> {
 protected:
  static int Read(const QByteArray& value) {
    // Wraps the value as the only key of a Form section, for example "[Form]\nV=+5\n".
    return TIniModel::Parse(QString::fromUtf8("[Form]\nV=" + value + "\n"))
        .ReadInteger("Form", "V", kDefault);
  }
};

TEST_P(ReadIntegerTest, ConvertsOrFallsBackToTheDefault) {
  EXPECT_EQ(Read(GetParam().text), GetParam().expected);
}

// Hex is bounded by bit width, not by sign: 0x80000000 gives INT_MIN, and leading zeros do not
// count toward the 32 bits. $100000000 needs 33 bits and falls back. Decimal is bounded by value:
// 2147483648 falls back while -2147483648 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadIntegerTest,
    ::testing::Values(
        ValueCase{"Plus", "+5", 5}, ValueCase{"LeadingZeros", "007", 7},
        ValueCase{"Negative", "-12", -12}, ValueCase{"ZeroXLower", "0x1F", 31},
        ValueCase{"ZeroXUpper", "0X1f", 31}, ValueCase{"Dollar", "$1F", 31},
        ValueCase{"LowerX", "x1F", 31}, ValueCase{"UpperX", "X1f", 31},
        ValueCase{"NegativeHex", "-0x10", -16}, ValueCase{"SignedDollar", "+$a", 10},
        ValueCase{"Min", "-2147483648", INT_MIN}, ValueCase{"Max", "2147483647", INT_MAX},
        ValueCase{"HexAllOnes", "$FFFFFFFF", -1}, ValueCase{"HexHighBit", "0x80000000", INT_MIN},
        ValueCase{"HexLeadingZeros", "$000000000001", 1},
        ValueCase{"HexTooWide", "$100000000", kDefault},
        ValueCase{"AboveMax", "2147483648", kDefault},
        ValueCase{"BelowMin", "-2147483649", kDefault},
        ValueCase{"TrailingLetters", "12abc", kDefault}, ValueCase{"DecimalPoint", "1.5", kDefault},
        ValueCase{"Exponent", "1e3", kDefault}, ValueCase{"LoneZeroX", "0x", kDefault},
        ValueCase{"LoneDollar", "$", kDefault}, ValueCase{"SignedZeroX", "-0x", kDefault},
        ValueCase{"Empty", "", kDefault}, ValueCase{"LoneSign", "-", kDefault},
        ValueCase{"TwoSigns", "+-5", kDefault}, ValueCase{"SpaceAfterSign", "- 5", kDefault},
        ValueCase{"InnerSpace", "1 2", kDefault}, ValueCase{"HexWithSpace", "0x 1", kDefault},
        ValueCase{"FullWidthDigit", "\xEF\xBC\x95", kDefault}),
    [](const auto& info) { return std::string(info.param.name); });

// Values of any length are read in one pass; a million digits must not take long.
TEST_F(ReadIntegerTest, HugeValuesAreReadInOnePass) {
  const QByteArray zeros(1'000'000, '0');
  // Leading zeros do not count toward overflow, while a million nines or Fs must still overflow to
  // the default.
  EXPECT_EQ(Read(zeros + "42"), 42);
  EXPECT_EQ(Read("$" + zeros + "ff"), 255);
  EXPECT_EQ(Read(QByteArray(1'000'000, '9')), kDefault);
  EXPECT_EQ(Read("0x" + QByteArray(1'000'000, 'F')), kDefault);
}

TEST_F(ReadIntegerTest, MissingSectionOrKeyGivesTheDefault) {
  const TIniModel ini = TIniModel::Parse(u"[Form]\nX=1\n");
  EXPECT_EQ(ini.ReadInteger("Other", "X", kDefault), kDefault);
  EXPECT_EQ(ini.ReadInteger("Form", "Y", kDefault), kDefault);
  // Lookup goes by key name only; the whole line text "X=1" never matches as a key.
  EXPECT_EQ(ini.ReadInteger("Form", "X=1", kDefault), kDefault);
}

}  // namespace
