#include "runtime/val.h"

#include <cstdint>
#include <limits>

#include "runtime/fpower10.h"
#include "runtime/fpu.h"

namespace {

// Scales at or beyond this magnitude all give the same result in FPower10.
constexpr int kScaleLimit = 5120;

inline bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// The digits read so far: x × 10 rounded to Extended, then + d rounded to Extended. While the
// value is an integer below 2^64 both steps are exact, so a 64-bit integer stands in for it.
class Digits {
 public:
  void Add(unsigned d) {
    if (!extended_) {
      if (small_ <= (UINT64_MAX - 9) / 10) {
        small_ = small_ * 10 + d;
        return;
      }
      large_ = static_cast<Extended>(small_);  // exact: 64 significant bits
      extended_ = true;
    }
    large_ = fpu::Add(fpu::Multiply(large_, 10), static_cast<Extended>(d));
  }

  Extended Value() const { return extended_ ? large_ : static_cast<Extended>(small_); }

 private:
  std::uint64_t small_ = 0;
  Extended large_ = 0;
  bool extended_ = false;
};

}  // namespace

TValResult Val(const QString& s) {
  const char16_t* const text = reinterpret_cast<const char16_t*>(s.utf16());
  const qsizetype length = s.size();
  qsizetype i = 0;

  while (i < length && text[i] == u' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == length) return {0, length + 1};

  Digits digits;
  while (i < length && IsDigit(text[i])) digits.Add(text[i++] - u'0');

  qsizetype fraction = 0;
  if (i < length && text[i] == u'.') {
    ++i;
    for (; i < length && IsDigit(text[i]); ++i, ++fraction) digits.Add(text[i] - u'0');
  }

  // The scale X − f, taken at its true value and then clamped to ±kScaleLimit. Once X is so
  // large that the clamp is decided, its further digits are skipped, so no count overflows
  // however long the text is.
  qsizetype scale = -fraction;
  if (i < length && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < length && (text[i] == u'+' || text[i] == u'-')) {
      exponentNegative = text[i] == u'-';
      ++i;
    }
    if (i == length || !IsDigit(text[i])) return {digits.Value(), i + 1};
    constexpr qsizetype kMax = std::numeric_limits<qsizetype>::max();
    const qsizetype decided = exponentNegative ? kScaleLimit : fraction + kScaleLimit;
    qsizetype exponent = 0;
    for (; i < length && IsDigit(text[i]); ++i) {
      if (exponent > decided) continue;
      exponent = exponent > (kMax - 9) / 10 ? kMax : exponent * 10 + (text[i] - u'0');
    }
    if (exponentNegative) {
      scale = exponent >= kScaleLimit ? -kScaleLimit : -exponent - fraction;
    } else {
      scale = exponent - fraction;
    }
  }
  if (i < length) return {digits.Value(), i + 1};

  if (scale > kScaleLimit) scale = kScaleLimit;
  if (scale < -kScaleLimit) scale = -kScaleLimit;
  Extended value = FPower10(digits.Value(), static_cast<int>(scale));
  if (negative) value = -value;
  return {value, 0};
}
