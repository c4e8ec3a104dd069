#pragma once

#include <QString>

// A whole number in decimal: no leading zeros, "-" only when negative.
QString IntToStr(int value);

// The 1-based position of the first occurrence of sub in s at or after offset (1-based),
// compared code unit by code unit; 0 when there is none.
qsizetype Pos(const QString& sub, const QString& s, qsizetype offset = 1);
