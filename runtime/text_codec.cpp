/*
 * Converts settings-file bytes to text and back, choosing UTF-16 LE, UTF-16 BE or UTF-8 by the
 * byte-order mark. UTF-16 is read and written unit by unit with no pairing check, so any sequence
 * of code units comes back unchanged. UTF-8 goes through Utf8Sequence, which checks one sequence
 * at a time; AppendUtf8Prefix chains it and DecodeUtf8 requires the chain to reach the end.
 * EncodeText always writes a mark, so a file it wrote is read back under the same encoding.
 */
#include "runtime/text_codec.h"

namespace {

QString DecodeUtf16(QByteArrayView bytes, bool big_endian) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  // n / 2 units: 5 bytes after the mark give 2 units, and the loop's i + 1 < n never reads the
  // fifth byte.
  QString text(n / 2, Qt::Uninitialized);
  char16_t* units = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i + 1 < n; i += 2) {
    units[i / 2] = big_endian ? static_cast<char16_t>(p[i] << 8 | p[i + 1])
                              : static_cast<char16_t>(p[i + 1] << 8 | p[i]);
  }
  return text;
}

void AppendUtf16(QByteArray* bytes, QStringView text, bool big_endian) {
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    const char hi = static_cast<char>(unit >> 8);
    const char lo = static_cast<char>(unit & 0xFF);
    bytes->append(big_endian ? hi : lo);
    bytes->append(big_endian ? lo : hi);
  }
}

// The length of the well-formed UTF-8 sequence at the start of bytes, with its code point in
// *code; 0 when there is none.
int Utf8Sequence(QByteArrayView bytes, char32_t* code) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  if (n == 0) return 0;
  const unsigned char b = p[0];
  if (b < 0x80) {
    *code = b;
    return 1;
  }
  int length;
  char32_t value;
  // These bounds apply to the second byte only: E0 and F0 raise low to refuse overlong forms, ED
  // lowers high to refuse surrogates D800 to DFFF, and F4 lowers it to refuse anything past
  // 10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Lead bytes C0 and C1 are not accepted because they could only encode values below 80 in two
  // bytes.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    value = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    value = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of bytes fails here, before any continuation byte is read.
  if (n < length) return 0;
  for (int k = 1; k < length; ++k) {
    const unsigned char c = p[k];
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
    value = (value << 6) | (c & 0x3F);
  }
  *code = value;
  return length;
}

}  // namespace

qsizetype AppendUtf8Prefix(QByteArrayView bytes, QString* out) {
  qsizetype done = 0;
  char32_t code;
  // The loop ends on the first rejected sequence, which includes the empty slice once done reaches
  // the end.
  while (const int length = Utf8Sequence(bytes.sliced(done), &code)) {
    // Code points from 10000 become a surrogate pair: F0 9F 98 80 decodes to 1F600, stored as D83D
    // DE00.
    if (code >= 0x10000) {
      out->append(QChar::highSurrogate(code));
      out->append(QChar::lowSurrogate(code));
    } else {
      out->append(QChar(static_cast<char16_t>(code)));
    }
    done += length;
  }
  return done;
}

bool DecodeUtf8(QByteArrayView bytes, QString* out) {
  QString text;
  text.reserve(bytes.size());
  // A shorter prefix means some sequence was malformed; the partial text is dropped so *out keeps
  // its old value.
  if (AppendUtf8Prefix(bytes, &text) != bytes.size()) return false;
  *out = std::move(text);
  return true;
}

DecodedText DecodeText(QByteArrayView bytes) {
  DecodedText result;
  // A UTF-16 result keeps valid at its default true, since every byte pair is taken as a unit.
  if (bytes.startsWith("\xFF\xFE")) {
    result.encoding = TextEncoding::kUtf16Le;
    result.text = DecodeUtf16(bytes.sliced(2), false);
  } else if (bytes.startsWith("\xFE\xFF")) {
    result.encoding = TextEncoding::kUtf16Be;
    result.text = DecodeUtf16(bytes.sliced(2), true);
  } else {
    result.encoding = TextEncoding::kUtf8;
    // A UTF-8 mark is stripped and not kept in text; without one the bytes are still taken as
    // UTF-8, so encoding is kUtf8 either way.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    result.valid = DecodeUtf8(bytes, &result.text);
  }
  return result;
}

QByteArray EncodeText(QStringView text, TextEncoding encoding) {
  QByteArray bytes;
  switch (encoding) {
    case TextEncoding::kUtf16Le:
      bytes = QByteArray("\xFF\xFE", 2);
      AppendUtf16(&bytes, text, false);
      break;
    case TextEncoding::kUtf16Be:
      bytes = QByteArray("\xFE\xFF", 2);
      AppendUtf16(&bytes, text, true);
      break;
    // kNone falls through to UTF-8, so a file that did not exist is first written with the UTF-8
    // mark.
    case TextEncoding::kNone:
    case TextEncoding::kUtf8:
      bytes = QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
      break;
  }
  return bytes;
}
