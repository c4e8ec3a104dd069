#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The encodings a settings file may have; kNone is a file that did not exist, written as UTF-8.
enum class TextEncoding { kNone, kUtf8, kUtf16Le, kUtf16Be };

struct DecodedText {
  TextEncoding encoding = TextEncoding::kUtf8;
  QString text;
  // False when UTF-8 bytes did not decode; text is then empty.
  bool valid = true;
};

// Decodes the longest well-formed UTF-8 start of bytes onto *out and returns its length: it
// stops before the first sequence that is malformed, overlong, a surrogate, beyond U+10FFFF or
// cut short.
qsizetype AppendUtf8Prefix(QByteArrayView bytes, QString* out);

// Strict UTF-8: false, and *out untouched, when any sequence is not well-formed, so that such a
// text is never rewritten with guessed characters.
bool DecodeUtf8(QByteArrayView bytes, QString* out);

// Detects the encoding by its byte-order mark (EF BB BF, FF FE, FE FF; UTF-8 without one) and
// decodes the rest. UTF-16 code units come as they are, unpaired surrogates included, so that
// they are written back unchanged; an odd last byte is dropped.
DecodedText DecodeText(QByteArrayView bytes);

// The encoding's byte-order mark, always, then the text; kNone writes UTF-8.
QByteArray EncodeText(QStringView text, TextEncoding encoding);
