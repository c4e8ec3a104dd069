#pragma once

#include <QChar>
#include <QString>

#include "runtime/float_to_decimal.h"

// The general format with precision 15: fixed notation for decimal exponents -3..15, otherwise
// scientific with "E" and a sign only on a negative exponent.
QString FloatToText(const TFloatRec& rec, QChar decimalSeparator);
