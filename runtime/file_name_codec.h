#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names as the system has them are bytes; the program's strings are UTF-16. Bytes that are
// well-formed UTF-8 decode as such; every other byte B becomes the lone surrogate U+DC00 + B,
// which no well-formed text holds, and encodes back to B. So any name survives the round trip
// EncodeFileName(DecodeFileName(bytes)) == bytes, whatever the locale.
QString DecodeFileName(QByteArrayView bytes);

// The inverse of DecodeFileName. Other unpaired surrogates, which no decoded name holds, are
// written as their three-byte forms, as a name can carry them nowhere else.
QByteArray EncodeFileName(QStringView name);
