#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes text that the C library gives in the encoding of the current locale's character type,
// such as strerror's reasons and file names: UTF-8, and the C locale's ASCII, as Qt decodes UTF-8,
// any other encoding through iconv. A byte that is not text in the encoding, or a sequence cut
// short, reads as U+FFFD.
QString DecodeLocaleText(QByteArrayView bytes);
