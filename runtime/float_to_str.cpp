/*
 * Formats a Double from its 15-digit decimal form, using the separator from the settings.
 */
#include "runtime/float_to_str.h"

#include "runtime/float_to_decimal.h"
#include "runtime/float_to_text.h"

QString FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToText(FloatToDecimal(value), settings.DecimalSeparator);
}
