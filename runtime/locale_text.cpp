#include "runtime/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <QByteArray>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

QString DecodeLocaleText(QByteArrayView bytes) {
  const char* const codeset = nl_langinfo(CODESET);
  // The C locale's ASCII gives bytes from 0x80 no meaning: they read as UTF-8, as Qt reads them,
  // so that a file's name stays legible where no locale was chosen.
  if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    return QString::fromUtf8(bytes);
  }
  // Qt's own decoders know further encodings only where it is built with ICU; glibc's know the
  // locale's always.
  const iconv_t convert = iconv_open("UTF-8", codeset);
  if (reinterpret_cast<std::intptr_t>(convert) == -1) return QString::fromUtf8(bytes);
  QByteArray input = bytes.toByteArray();
  char* in = input.data();
  size_t inLeft = static_cast<size_t>(input.size());
  QByteArray utf8;
  std::array<char, 256> buffer;
  while (inLeft > 0) {
    char* out = buffer.data();
    size_t outLeft = buffer.size();
    const size_t done = iconv(convert, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    utf8.append(buffer.data(), out - buffer.data());
    if (done != static_cast<size_t>(-1) || error == E2BIG) continue;
    utf8.append("\xEF\xBF\xBD");
    if (error != EILSEQ) break;
    ++in;
    --inLeft;
  }
  iconv_close(convert);
  return QString::fromUtf8(utf8);
}
