/*
 * Checks Val, which parses decimal text into a TValResult holding an Extended value and ErrorPos.
 * ErrorPos is 0 on success and otherwise the 1-based position of the first character that breaks
 * the grammar. The tests cover accepted forms and error positions, the sign of zero and of
 * infinities, digits accumulated with a rounding to Extended at each step, EOverflow raised while
 * reading digits or while scaling, exponents of any length taken at their true value, and error
 * positions in texts of a million characters.
 */
#include "runtime/val.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "runtime/exceptions.h"

using namespace Qt::StringLiterals;

namespace {

struct ValCase {
  const char16_t* text;
  qsizetype errorPos;
  // Digits only, with no point or exponent applied: "12.34x" gives 1234.
  Extended value;  // on an error, the digits read before it
};

TEST(Val, FollowsTheGrammarAndReportsTheFirstBadPosition) {
  // Running out of text where more is needed reports length + 1: "" gives 1, "+" gives 2 and "5E+"
  // gives 4. Only leading spaces are skipped; a tab, a no-break space, a newline or a full-width
  // digit is an error at its own position. A lone "." or "+E5" is accepted as zero. "1E5\xD83D"
  // gives 1, because the exponent is never applied.
  const ValCase cases[] = {
      {u"", 1, 0},
      {u"007", 0, 7},
      {u"   12", 0, 12},
      {u"12 ", 3, 12},
      {u"+", 2, 0},
      {u"-", 2, 0},
      {u"   ", 4, 0},
      {u"  -", 4, 0},
      {u"+5", 0, 5},
      {u"-5", 0, -5},
      {u"+-5", 2, 0},
      {u"--5", 2, 0},
      {u".", 0, 0},
      {u"5.", 0, 5},
      {u".5", 0, 0.5},
      {u"1.2.3", 4, 12},
      {u"1,5", 2, 1},
      {u"1E5", 0, 100000},
      {u"5.E2", 0, 500},
      {u".5E1", 0, 5},
      {u"+E5", 0, 0},
      {u"1e+2", 0, 100},
      {u"5E", 3, 5},
      {u"5E+", 4, 5},
      {u"5E-x", 4, 5},
      {u"5E2.", 4, 5},
      {u"5E 2", 3, 5},
      {u"12.34x", 6, 1234},
      {u"\t5", 1, 0},
      {u"\x00A0"
       u"5",
       1, 0},
      {u"5\n", 2, 5},
      {u"\xFF15", 1, 0},  // full-width digit 5
      {u"1\xFF10", 2, 1},
      {u"0x10", 2, 0},
      {u"$10", 1, 0},
      {u"INF", 1, 0},
      {u"NAN", 1, 0},
      {u"\xD800"
       u"5",
       1, 0},  // lone surrogates
      {u"5\xDC00", 2, 5},
      {u"1E5\xD83D", 4, 1},
  };
  for (const ValCase& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const TValResult r = Val(text);
    EXPECT_EQ(r.ErrorPos, c.errorPos) << text.toStdString();
    EXPECT_EQ(r.Value, c.value) << text.toStdString();
  }
}

TEST(Val, NegativeZeroAndInfinitiesKeepTheirSign) {
  // Texts with no digit at all, such as "-." and "-E5", still count as a zero and keep the minus.
  for (const char16_t* text : {u"-0", u"-.", u"-E5", u"-0.000E-7"}) {
    const TValResult r = Val(QString::fromUtf16(text));
    EXPECT_EQ(r.ErrorPos, 0);
    EXPECT_EQ(r.Value, 0);
    EXPECT_TRUE(std::signbit(r.Value));
  }
  // A scale of 5120 saturates whatever the value, so even a zero mantissa gives infinity, signed
  // as written.
  EXPECT_EQ(Val(u"0E5120"_s).Value, HUGE_VALL);
  EXPECT_EQ(Val(u"-0E5120"_s).Value, -HUGE_VALL);
  EXPECT_EQ(Val(u"1E-5120"_s).Value, 0);
}

TEST(Val, AccumulatesEachDigitWithTwoRoundingsToExtended) {
  // Below 2^64 the digits are exact; past it each × 10 and each + d rounds (ties to even).
  EXPECT_EQ(Val(u"18446744073709551615"_s).Value, 18446744073709551615.0L);
  // 2^64 + 1 sits halfway between 2^64 and 2^64 + 2; ties to even picks 2^64. 2^64 + 3 ties
  // between +2 and +4 and picks +4.
  EXPECT_EQ(Val(u"18446744073709551617"_s).Value, 0x1p64L);
  EXPECT_EQ(Val(u"18446744073709551619"_s).Value, 0x1p64L + 4);

  // A fixed seed keeps the cases reproducible.
  std::mt19937_64 random(20240601);
  std::uniform_int_distribution<int> length(1, 60);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 2000; ++i) {
    QString text;
    Extended expected = 0;
    for (int n = length(random); n > 0; --n) {
      const int d = digit(random);
      text.append(QChar(u'0' + d));
      // Kept as two statements so that the multiplication and the addition each round to Extended,
      // the way Val does.
      expected = expected * 10;
      expected = expected + d;
    }
    EXPECT_EQ(Val(text).Value, expected) << text.toStdString();
  }
}

TEST(Val, DigitsBeyondTheExtendedRangeRaiseWhileRead) {
  const QString limit = u"1"_s + QString(4932, u'0');  // 1E4932, just inside the range
  EXPECT_EQ(Val(limit).ErrorPos, 0);
  // One more digit makes 1E4933, which raises during reading; fraction digits likewise accumulate
  // as one integer and overflow before any scaling.
  EXPECT_THROW(Val(limit + u"0"_s), EOverflow);
  EXPECT_THROW(Val(u"0."_s + QString(5000, u'9')), EOverflow);
  EXPECT_THROW(Val(limit + u"0x"_s), EOverflow);  // before the error is met
  EXPECT_THROW(Val(u"1E4933"_s), EOverflow);      // in the scaling
}

TEST(Val, TakesTheNetExponentAtItsTrueValueForAnyLength) {
  constexpr qsizetype kMega = 1 << 20;
  const QString zeros(kMega, u'0');
  const QString nines(kMega, u'9');
  struct Case {
    QString text;
    Extended value;
  };
  // The exponent is taken at its true value rather than clamped or wrapped: 0. followed by 2^20
  // zeros, 1 and E(2^20 + 1) is exactly 1. Exponents of a million digits, or of the int64
  // extremes, saturate to infinity or zero.
  const Case cases[] = {
      {zeros, 0},
      {zeros + u"7"_s, 7},
      {u"0."_s + zeros + u"1E"_s + QString::number(kMega + 1), 1},
      {u"0."_s + zeros + u"25E"_s + QString::number(kMega + 1), 2.5L},
      {u"1E"_s + zeros + u"5"_s, 100000},
      {u"1E"_s + nines, HUGE_VALL},
      {u"1E-"_s + nines, 0},
      {u"."_s + nines.left(4000) + u"E"_s + nines, HUGE_VALL},
      {u"9223372036854775807E9223372036854775807"_s, HUGE_VALL},
      {u"1E-9223372036854775808"_s, 0},
      {u"0."_s + zeros + u"1E9223372036854775807"_s, HUGE_VALL},
  };
  for (const Case& c : cases) {
    const TValResult r = Val(c.text);
    EXPECT_EQ(r.ErrorPos, 0) << c.text.left(40).toStdString();
    EXPECT_EQ(r.Value, c.value) << c.text.left(40).toStdString();
  }
}

TEST(Val, ReportsErrorsInLongTextsAtTheirPosition) {
  constexpr qsizetype kMega = 1 << 20;
  EXPECT_EQ(Val(QString(kMega, QChar(1))).ErrorPos, 1);
  EXPECT_EQ(Val(QString(kMega, u' ')).ErrorPos, kMega + 1);
  EXPECT_EQ(Val(QString(kMega, u'0') + u" "_s).ErrorPos, kMega + 1);
  // Two characters, a million nines, then the x at kMega + 3.
  EXPECT_EQ(Val(u"1E"_s + QString(kMega, u'9') + u"x"_s).ErrorPos, kMega + 3);
  EXPECT_EQ(Val(QString(kMega, QChar(0xD800))).ErrorPos, 1);
}

}  // namespace
