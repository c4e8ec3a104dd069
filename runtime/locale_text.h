#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes text that the C library gives in the encoding of the current locale's character type,
// such as strerror's reasons: UTF-8 as Qt decodes it, any other encoding through iconv. A byte
// that is not text in the encoding, or a sequence cut short, reads as U+FFFD.
QString DecodeLocaleText(QByteArrayView bytes);
