#pragma once

#include <QStringView>

// The run-time's integer conversion: leading spaces, one sign, then decimal digits, or
// hexadecimal digits after "$", "x" or "0x", up to the end of the text, within 32 bits
// (hexadecimal from 80000000 up reads as negative). False, and *out untouched, for anything
// else. Stops at the first digit that overflows, so any length is cheap.
bool TryStrToInt(QStringView s, int* out);
