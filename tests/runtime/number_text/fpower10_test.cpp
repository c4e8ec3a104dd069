/*
 * Checks FPower10, which scales an Extended by 10^n, against powers of ten computed here as exact
 * big integers and rounded to 64 significant bits. BitsOf and FromBits convert between an Extended
 * and its significand and exponent, and P, Q and R give the entries 10^i, 10^(32k) and 10^(512j).
 * The tests pin every table entry, the order in which entries are applied with a rounding after
 * each step, saturation for scales of magnitude 5120 or more, bit-exact identity at n = 0, and
 * EOverflow on overflow while underflow quietly gives zero or a subnormal.
 */
#include "runtime/fpower10.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/exceptions.h"

namespace {

// An Extended as its 64-bit significand and unbiased exponent: significand × 2^(exponent − 63).
struct Bits {
  std::uint64_t significand;
  int exponent;
  bool operator==(const Bits&) const = default;
};

// Reads the 80-bit layout: bytes 0–7 hold the explicit significand, and bytes 8–9 hold the sign
// and the 15-bit exponent biased by 16383. The sign is dropped.
Bits BitsOf(Extended x) {
  unsigned char raw[sizeof(Extended)];
  std::memcpy(raw, &x, sizeof x);
  Bits bits{};
  std::memcpy(&bits.significand, raw, 8);
  std::uint16_t signAndExponent = 0;
  std::memcpy(&signAndExponent, raw + 8, 2);
  bits.exponent = (signAndExponent & 0x7FFF) - 16383;
  return bits;
}

Extended FromBits(Bits bits) {
  // Exact: a 64-bit significand converts to Extended without rounding, and ldexp only moves the
  // exponent.
  return std::ldexp(static_cast<Extended>(bits.significand), bits.exponent - 63);
}

// 10^n computed as a big integer and rounded to 64 significant bits, ties to even.
Bits NearestPowerOfTen(int n) {
  // Each pass multiplies every limb by 10 and carries, appending a limb when a carry is left, so
  // after n passes the limbs hold 10^n exactly.
  std::vector<std::uint32_t> limbs{1};  // base 2^32, least significant first
  for (int i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t t = std::uint64_t{limb} * 10 + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  // The bit length: 10 = 1010b is one limb with 28 leading zeros, so width is 4.
  const int width = static_cast<int>(limbs.size()) * 32 - std::countl_zero(limbs.back());
  const auto bit = [&](int i) { return (limbs[i / 32] >> (i % 32)) & 1u; };

  std::uint64_t top = 0;
  // top takes up to the 64 highest bits and is then left-aligned so that bit 63 is the leading
  // one: for 10, top becomes 0xA000000000000000 with exponent 3.
  for (int i = width - 1; i >= 0 && i >= width - 64; --i) top = (top << 1) | bit(i);
  if (width < 64) top <<= 64 - width;
  int exponent = width - 1;
  if (width > 64) {
    // half is the first dropped bit and sticky ORs all below it; the value rounds up above half,
    // or at exactly half when top is odd. If the increment wraps to zero, the significand becomes
    // 2^63 and the exponent rises.
    const bool half = bit(width - 65);
    bool sticky = false;
    for (int i = 0; i < width - 65; ++i) sticky = sticky || bit(i);
    if (half && (sticky || (top & 1) != 0) && ++top == 0) {
      top = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {top, exponent};
}

Extended P(int i) {
  return FromBits(NearestPowerOfTen(i));
}
Extended Q(int k) {
  return FromBits(NearestPowerOfTen(32 * k));
}
Extended R(int j) {
  return FromBits(NearestPowerOfTen(512 * j));
}

TEST(FPower10, EveryTableEntryIsTheExtendedNearestItsPower) {
  // Scaling 1 by these exponents yields a single table entry unchanged.
  std::vector<int> powers;
  for (int i = 0; i <= 31; ++i) powers.push_back(i);
  for (int k = 1; k <= 15; ++k) powers.push_back(32 * k);
  // 32 single powers, 15 multiples of 32 and 9 multiples of 512, 56 entries in all.
  for (int j = 1; j <= 9; ++j) powers.push_back(512 * j);
  ASSERT_EQ(powers.size(), 56u);
  for (int n : powers) {
    const Bits expected = NearestPowerOfTen(n);
    const Bits actual = BitsOf(FPower10(1.0L, n));
    EXPECT_EQ(actual.significand, expected.significand) << "10^" << n;
    EXPECT_EQ(actual.exponent, expected.exponent) << "10^" << n;
  }
}

TEST(FPower10, AppliesTheTableInItsOrderRoundingEachStep) {
  const Extended tiny = 1e-4000L;
  const Extended huge = 1e4000L;
  struct Case {
    Extended x;
    int n;
    Extended expected;
  };
  // n splits into i + 32k + 512j, and a negative n divides: 126 = 30 + 3·32, 300 = 12 + 9·32, 4999
  // = 7 + 12·32 + 9·512, 544 = 0 + 32 + 512. The starting values tiny and huge keep every step in
  // range, and each expected value rounds after each operation in the order P, Q, R.
  const Case cases[] = {
      {3, 126, 3 * P(30) * Q(3)},
      {3, -300, 3 / P(12) / Q(9)},
      {-7, 31, -7 * P(31)},
      {tiny, 4999, tiny * P(7) * Q(12) * R(9)},
      {huge, -4999, huge / P(7) / Q(12) / R(9)},
      {tiny, 5119, tiny * P(31) * Q(15) * R(9)},
      {huge, -5119, huge / P(31) / Q(15) / R(9)},
      {1, 512, R(1)},
      {1, 544, P(0) * Q(1) * R(1)},
  };
  for (const Case& c : cases) {
    const Extended actual = FPower10(c.x, c.n);
    EXPECT_EQ(BitsOf(actual), BitsOf(c.expected)) << "n = " << c.n;
    // Signs are compared apart because BitsOf drops them.
    EXPECT_EQ(std::signbit(actual), std::signbit(c.expected)) << "n = " << c.n;
  }
  // 10^126 differs from the Extended nearest it; the two roundings are what the calculator shows.
  EXPECT_EQ(FPower10(1, 126), P(30) * Q(3));
}

TEST(FPower10, ScalesOfAtLeast5120SaturateWhateverTheValue) {
  for (Extended x : {0.0L, -0.0L, 1.0L, -1.0L, 1e-4000L}) {
    EXPECT_EQ(FPower10(x, 5120), HUGE_VALL);
    EXPECT_EQ(FPower10(x, INT_MAX), HUGE_VALL);
    // Even with a negative x, the result of -5120 is +0.
    const Extended down = FPower10(x, -5120);
    EXPECT_EQ(down, 0.0L);
    EXPECT_FALSE(std::signbit(down));
    EXPECT_EQ(FPower10(x, INT_MIN), 0.0L);
  }
}

TEST(FPower10, ZeroScaleKeepsTheValueBitForBit) {
  for (Extended x : {0.0L, -0.0L, 1e-4950L, 1e4932L, -HUGE_VALL}) {
    const Extended y = FPower10(x, 0);
    // Compares the ten bytes of the value so that -0 and subnormals must match bit for bit, which
    // == would not require.
    EXPECT_EQ(std::memcmp(&x, &y, 10), 0);
  }
}

TEST(FPower10, OverflowRaisesAndUnderflowIsSilent) {
  EXPECT_THROW(FPower10(1, 4933), EOverflow);
  EXPECT_THROW(FPower10(1e4000L, 1000), EOverflow);
  EXPECT_THROW(FPower10(-2, 5119), EOverflow);
  EXPECT_NO_THROW(FPower10(1, 4932));
  EXPECT_EQ(FPower10(1, -5000), 0.0L);
  // 10^-4940 is below LDBL_MIN but not below the smallest subnormal, so the result keeps a nonzero
  // value instead of flushing to zero.
  const Extended subnormal = FPower10(1, -4940);
  EXPECT_GT(subnormal, 0.0L);
  EXPECT_LT(subnormal, LDBL_MIN);
}

}  // namespace
