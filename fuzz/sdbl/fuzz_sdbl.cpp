// Reads arbitrary text through SDbl. Only EOverflow may leave it, and every finite result must
// format, read back and format again to the same text.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calculator/sdbl.h"
#include "runtime/exceptions.h"
#include "runtime/float_to_str.h"
#include "runtime/val.h"

namespace {

[[noreturn]] void Fail(const char* what, const QString& text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
  std::abort();
}

void Check(const QString& text) {
  try {
    const qsizetype pos = Val(text).ErrorPos;
    if (pos < 0 || pos > text.size() + 1) Fail("error position out of range", text);
  } catch (const EOverflow&) {
  }

  double value = 0;
  try {
    value = SDbl(text);
  } catch (const EOverflow&) {
    return;
  }
  if (!std::isfinite(value)) return;

  const QString once = FloatToStr(value);
  double back = 0;
  try {
    back = SDbl(once);
  } catch (const EOverflow&) {
    return;  // the text of a value near the top of the range rounds beyond it
  }
  if (FloatToStr(back) != once) Fail("number text not stable", once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The same bytes as UTF-8 and as UTF-16 code units: the latter reaches lone surrogates and
  // every code unit directly.
  Check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  QString utf16(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  if (size >= 2) std::memcpy(utf16.data(), data, size / 2 * 2);
  Check(utf16);
  return 0;
}
