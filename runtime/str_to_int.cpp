/*
 * Parses a whole 32-bit integer in one left-to-right pass: spaces, sign, optional hexadecimal
 * prefix, then digits to the end, with HexDigit giving each hexadecimal character's value or -1.
 */
#include "runtime/str_to_int.h"

#include <QtGlobal>

namespace {

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

bool TryStrToInt(QStringView s, int* out) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Empty text, a bare sign or a bare prefix has no digits and fails here.
  if (i == n) return false;
  quint32 magnitude = 0;
  if (hex) {
    int significant = 0;
    for (; i < n; ++i) {
      const int digit = HexDigit(s[i]);
      if (digit < 0) return false;
      // Leading zeros use none of the eight significant places, so "$000000001" still fits.
      if (magnitude == 0 && digit == 0) continue;
      if (++significant > 8) return false;
      // Hexadecimal takes the sign by unsigned negation: "-$1" gives 0u - 1, which reads back as
      // -1.
      magnitude = magnitude << 4 | static_cast<quint32>(digit);
    }
  } else {
    // A negative magnitude may reach 2147483648, one more than a positive one; negating it gives
    // the most negative int.
    const quint32 limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i < n; ++i) {
      const char16_t u = s[i].unicode();
      if (u < u'0' || u > u'9') return false;
      const quint64 next = quint64{magnitude} * 10 + (u - u'0');
      if (next > limit) return false;
      magnitude = static_cast<quint32>(next);
    }
  }
  *out = static_cast<int>(negative ? 0u - magnitude : magnitude);
  return true;
}
