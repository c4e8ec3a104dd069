/*
 * Lays out a decimal record as number text: NAN, INF or -INF, 0 for no digits, and otherwise
 * scientific or plain digits with the given separator, built in a fixed buffer.
 */
#include "runtime/float_to_text.h"

namespace {

// The longest text is a negative scientific one: "-d.dddddddddddddd" and "E-" with 3 digits.
constexpr int kCapacity = 32;

class Buffer {
 public:
  void Put(char16_t c) { text_[size_++] = c; }
  void Put(const char* digits, int count) {
    for (int i = 0; i < count; ++i) text_[size_++] = static_cast<char16_t>(digits[i]);
  }
  void PutZeros(int count) {
    for (int i = 0; i < count; ++i) text_[size_++] = u'0';
  }
  // Digits come out least significant first and are written back in reverse.
  void PutUnsigned(int value) {
    char reversed[12];
    int count = 0;
    do {
      reversed[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) text_[size_++] = static_cast<char16_t>(reversed[--count]);
  }
  QString ToString() const { return QString(reinterpret_cast<const QChar*>(text_), size_); }

 private:
  char16_t text_[kCapacity];
  int size_ = 0;
};

}  // namespace

QString FloatToText(const TFloatRec& rec, QChar decimalSeparator) {
  if (rec.Kind == TFloatKind::NaN) return QStringLiteral("NAN");
  if (rec.Kind == TFloatKind::Infinite) {
    return rec.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
  }
  const char* digits = rec.Digits.data();
  int count = 0;
  while (count < kFloatPrecision && digits[count] != '\0') ++count;
  if (count == 0) return QStringLiteral("0");

  const char16_t sep = decimalSeparator.unicode();
  const int exponent = rec.Exponent;
  Buffer out;
  if (rec.Negative) out.Put(u'-');
  // Digits 12 at exponent -4 stand for 0.000012 and read 1.2E-5; the written exponent is one less
  // than the record's, as the point moves after the first digit.
  if (exponent > kFloatPrecision || exponent < -3) {
    out.Put(digits[0]);
    if (count > 1) {
      out.Put(sep);
      out.Put(digits + 1, count - 1);
    }
    out.Put(u'E');
    if (exponent - 1 < 0) out.Put(u'-');
    out.PutUnsigned(exponent - 1 < 0 ? 1 - exponent : exponent - 1);
  } else if (exponent <= 0) {
    out.Put(u'0');
    out.Put(sep);
    out.PutZeros(-exponent);
    out.Put(digits, count);
  } else if (count <= exponent) {
    out.Put(digits, count);
    out.PutZeros(exponent - count);
  } else {
    out.Put(digits, exponent);
    out.Put(sep);
    out.Put(digits + exponent, count - exponent);
  }
  return out.ToString();
}
