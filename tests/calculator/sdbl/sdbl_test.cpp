#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>
#include <string>

#include "calculator/sdbl.h"
#include "runtime/exceptions.h"
#include "runtime/float_to_str.h"
#include "tests/support/printers.h"

using namespace Qt::StringLiterals;

namespace {

std::uint64_t Bits(double d) {
  return std::bit_cast<std::uint64_t>(d);
}

const double kInf = std::numeric_limits<double>::infinity();

struct SDblCase {
  QString text;
  double value;
};

TEST(SDbl, ReadsTheEdgeCasesBitForBit) {
  const SDblCase cases[] = {
      {u""_s, 0.0},
      {u"007"_s, 7},
      {u"   12"_s, 12},
      {u"12 "_s, 0.0},
      {u"+"_s, 0.0},
      {u"-"_s, 0.0},
      {u"   "_s, 0.0},
      {u"+5"_s, 5},
      {u"-5"_s, -5},
      {u"+-5"_s, 0.0},
      {u"."_s, 0.0},
      {u"5."_s, 5},
      {u".5"_s, 0.5},
      {u"-."_s, -0.0},
      {u"-0"_s, -0.0},
      {u"1.2.3"_s, 0.0},
      {u"1,5"_s, 0.0},
      {u"1E5"_s, 100000},
      {u"2.5e-3"_s, 0.0025},
      {u"5.E2"_s, 500},
      {u".5E1"_s, 5},
      {u"E5"_s, 0.0},
      {u"-E5"_s, -0.0},
      {u"5E"_s, 0.0},
      {u"5E+"_s, 0.0},
      {u"\t5"_s, 0.0},
      {u"\xFF15"_s, 0.0},
      {u"0x10"_s, 0.0},
      {u"$10"_s, 0.0},
      {u"1E308"_s, 1e308},
      {u"1.7976931348623158E308"_s, std::numeric_limits<double>::max()},
      {u"3E-324"_s, std::numeric_limits<double>::denorm_min()},
      {u"1E-400"_s, 0.0},
      {u"-1E-400"_s, -0.0},
      {u"1E5120"_s, kInf},
      {u"-1E5120"_s, -kInf},
      {u"0E5120"_s, kInf},
      {u"INF"_s, 0.0},
      // The quotient rounded to Extended lies exactly halfway between two Doubles; ties to
      // even lands one unit in the last place above the Double nearest the text.
      {u"7710936.3583048"_s, 7710936.35830480046570301055908203125},
      // 10^126 by way of two rounded products: one unit above the Double nearest 10^126.
      {u"1E126"_s, std::nextafter(1e126, kInf)},
      // A negative scale divides by each table entry in turn. Multiplying by the Extended
      // nearest each reciprocal instead reads each of these as a neighbouring Double (as it
      // does about one text in 10,000 with a negative exponent), and doing so at any one step
      // alone still misreads one of them. The first, fifth and sixth are one unit above the
      // Double nearest the text. Worked out in exact rational arithmetic by
      // tests/runtime/number_text/derive_division_rows.py; run it with python3 to print these
      // rows, the entries they divide by and the Doubles a reciprocal gives.
      {u"39281026E-18"_s, 3.9281026000000003e-11},
      {u"5333034896503E-13"_s, 0.5333034896503},
      {u"4494E-182"_s, 4.494e-179},
      {u"2350020E-166"_s, 2.35002e-160},
      {u"9373109"_s + QString(267, u'0') + u"E-566"_s, 9.373109000000001e-293},
      {u"50307992"_s + QString(278, u'0') + u"E-573"_s, 5.0307992000000004e-288},
      {u"1369411725842265134E-326"_s, 1.369411725842265e-308},  // subnormal
      {u"1476415259280933319E-326"_s, 1.476415259280933e-308},  // subnormal
  };
  for (const SDblCase& c : cases) {
    EXPECT_EQ(Bits(SDbl(c.text)), Bits(c.value)) << c.text.toStdString();
  }
  EXPECT_NE(Bits(7710936.35830480046570301055908203125), Bits(7710936.3583048));
  EXPECT_EQ(FloatToStr(SDbl(u"1E308"_s)), u"1E308"_s);
  EXPECT_EQ(FloatToStr(SDbl(u"3E-324"_s)), u"4.94065645841247E-324"_s);
}

TEST(SDbl, RaisesOverflowForNumbersBeyondTheDoubleRange) {
  const QString hundreds = u"1"_s + QString(400, u'0');
  const QString overflowing[] = {
      u"1E309"_s,
      u"-1E309"_s,
      u"1.79769313486232E308"_s,  // the number text of the largest Double
      u"1E5000"_s,                // passes the Extended range while scaled
      QString(5000, u'9'),        // passes it while read
      hundreds + u"x"_s,          // the digits overflow although the text has an error
      hundreds + u"E"_s,
      u"  -"_s + hundreds + u".5E-1 "_s,
  };
  for (const QString& text : overflowing) {
    EXPECT_THROW(SDbl(text), EOverflow) << text.left(30).toStdString();
  }
}

TEST(SDbl, EverySingleCodeUnitReadsAsItsDigitOrPlusZero) {
  for (int c = 0; c <= 0xFFFF; ++c) {
    const QString text(QChar(static_cast<char16_t>(c)));
    const double expected = c >= '0' && c <= '9' ? c - '0' : 0.0;
    double value = -1;
    EXPECT_NO_THROW(value = SDbl(text)) << "U+" << std::hex << c;
    EXPECT_EQ(Bits(value), Bits(expected)) << "U+" << std::hex << c;
  }
}

// What a text should read as, worked out apart from Val: the grammar as a pattern, the
// saturation of a net exponent of 5120 or more, and the C library's correctly rounded value,
// which the two roundings through Extended may miss by one unit in the last place.
struct Expected {
  bool wellFormed = false;
  bool negative = false;
  bool zeroDigits = true;
  bool saturates = false;  // a net exponent of 5120 or more: an infinity, whatever the digits
  double nearest = 0;      // strtod's value
  bool overflows = false;  // strtod's value lies beyond the Double range
};

Expected Reference(const QString& text) {
  static const std::regex grammar(R"(^ *[+-]?(?=[0-9.eE])[0-9]*(\.[0-9]*)?([eE][+-]?[0-9]+)?$)");
  Expected e;
  const std::string s = text.toStdString();
  // Only ASCII reaches the grammar: any other code unit breaks it.
  for (QChar c : text) {
    if (c.unicode() > 0x7F) return e;
  }
  if (!std::regex_match(s, grammar)) return e;
  e.wellFormed = true;
  long long fraction = 0;
  long long exponent = 0;
  bool inFraction = false;
  std::size_t i = 0;
  while (s[i] == ' ') ++i;
  if (s[i] == '+' || s[i] == '-') e.negative = s[i++] == '-';
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      inFraction = true;
      continue;
    }
    if (s[i] != '0') e.zeroDigits = false;
    if (inFraction) ++fraction;
  }
  if (i < s.size()) exponent = std::stoll(s.substr(i + 1));
  e.saturates = exponent - fraction >= 5120;
  if (!e.zeroDigits && !e.saturates) {
    e.nearest = std::strtod(s.c_str(), nullptr);
    e.overflows = std::isinf(e.nearest);
  }
  return e;
}

// Short random texts over the characters of the grammar and its near misses: each reads as its
// reference says, and nothing but EOverflow, for a value beyond the range, ever leaves SDbl.
TEST(SDbl, RandomTextsReadAsTheirGrammarAndValueSay) {
  const char16_t alphabet[] = u"0123456789+-.eE ,x\t\xFF10\xD800";
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(alphabet)) - 2);
  std::uniform_int_distribution<int> length(0, 12);
  // Half the texts keep to the grammar's own characters, so that many of them are numbers.
  std::uniform_int_distribution<int> pickGrammar(0, 15);
  int numbers = 0;
  for (int i = 0; i < 40000; ++i) {
    QString text;
    for (int n = length(random); n > 0; --n) {
      text.append(QChar(alphabet[i % 2 == 0 ? pick(random) : pickGrammar(random)]));
    }
    const Expected e = Reference(text);
    const std::string row = '"' + text.toStdString() + '"';
    double value = 0;
    try {
      value = SDbl(text);
    } catch (const EOverflow&) {
      EXPECT_TRUE(e.overflows) << row;
      continue;
    } catch (...) {
      ADD_FAILURE() << "unexpected exception for " << row;
      continue;
    }
    EXPECT_FALSE(e.overflows) << row;
    if (!e.wellFormed) {
      EXPECT_EQ(Bits(value), Bits(0.0)) << row;
      continue;
    }
    ++numbers;
    const double sign = e.negative ? -1.0 : 1.0;
    if (e.saturates) {
      EXPECT_EQ(value, sign * kInf) << row;
    } else if (e.zeroDigits) {
      EXPECT_EQ(Bits(value), Bits(sign * 0.0)) << row;
    } else if (value != e.nearest) {
      EXPECT_TRUE(value == std::nextafter(e.nearest, kInf) ||
                  value == std::nextafter(e.nearest, -kInf))
          << row << " reads " << DoubleText(value) << ", nearest " << DoubleText(e.nearest);
    } else {
      EXPECT_EQ(std::signbit(value), e.negative) << row;
    }
  }
  EXPECT_GT(numbers, 5000) << "too few numbers among the texts to say much";
}

// FloatToStr(v) read back through SDbl and formatted again gives the same text.
void ExpectStableText(double v) {
  const QString text = FloatToStr(v);
  double back = 0;
  try {
    back = SDbl(text);
  } catch (const EOverflow&) {
    return;  // the text rounds up beyond the Double range
  }
  ASSERT_EQ(FloatToStr(back), text) << std::hexfloat << v;
}

TEST(SDbl, NumberTextsReadBackToTheSameText) {
  const double edges[] = {
      0.0,
      std::numeric_limits<double>::denorm_min(),
      2 * std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(),
      std::nextafter(std::numeric_limits<double>::min(), 0.0),
      std::numeric_limits<double>::max(),
      std::nextafter(std::numeric_limits<double>::max(), 0.0),
      1.7976931348623e308,
      std::ldexp(1.0, -877),
      std::nextafter(std::ldexp(1.0, -877), 0.0),
      std::ldexp(1.0, -681),
      1e-264,
      std::nextafter(1e-264, 0.0),
      1e-205,
      std::nextafter(1e-205, 0.0),
      0.0001,
      std::nextafter(0.0001, 0.0),
      1e15,
      std::nextafter(1e15, 0.0),
  };
  for (double v : edges) {
    ExpectStableText(v);
    ExpectStableText(-v);
  }

  std::mt19937_64 random(1103515245);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double v = std::bit_cast<double>(bits);
    if (i % 8 == 0) v = std::bit_cast<double>(bits & 0x800FFFFFFFFFFFFFu);  // subnormal
    if (!std::isfinite(v)) continue;
    ExpectStableText(v);
  }
  // Powers of ten and their neighbours, where the decimal exponent estimate changes.
  for (int e = -323; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    ExpectStableText(p);
    ExpectStableText(std::nextafter(p, 0.0));
    ExpectStableText(std::nextafter(p, kInf));
  }
}

}  // namespace
