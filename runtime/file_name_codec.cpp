/*
 * Converts between file names as bytes and UTF-16 text, escaping each byte that is not well-formed
 * UTF-8 as one lone surrogate, so that encoding undoes decoding exactly.
 */
#include "runtime/file_name_codec.h"

#include "runtime/text_codec.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Standard UTF-8 for one code point: U+00E9 gives C3 A9, since 0xE9 >> 6 is 3 and 0xE9 & 0x3F is
// 0x29.
void AppendUtf8(QByteArray* bytes, char32_t code) {
  if (code < 0x80) {
    bytes->append(static_cast<char>(code));
  } else if (code < 0x800) {
    bytes->append(static_cast<char>(0xC0 | code >> 6));
    bytes->append(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    bytes->append(static_cast<char>(0xE0 | code >> 12));
    bytes->append(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    bytes->append(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    bytes->append(static_cast<char>(0xF0 | code >> 18));
    bytes->append(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    bytes->append(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    bytes->append(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

QString DecodeFileName(QByteArrayView bytes) {
  QString name;
  name.reserve(bytes.size());
  for (;;) {
    // AppendUtf8Prefix appends the leading well-formed UTF-8 and returns how many bytes it used;
    // what remains starts with the byte that stopped it.
    bytes = bytes.sliced(AppendUtf8Prefix(bytes, &name));
    if (bytes.isEmpty()) return name;
    // Below 0x80 every byte is text, so only bytes from 0x80 land here.
    name.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[0]))));
    bytes = bytes.sliced(1);
  }
}

QByteArray EncodeFileName(QStringView name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      AppendUtf8(&bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      bytes.append(static_cast<char>(unit - kEscapeBase));
    } else {
      AppendUtf8(&bytes, unit);
    }
  }
  return bytes;
}
