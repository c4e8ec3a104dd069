#pragma once

#include <QChar>

// The number text reads only the decimal separator: it groups no digits.
struct TFormatSettings {
  QChar DecimalSeparator = u'.';
};

// Filled once at start-up from the user's locale; read by every number text.
extern TFormatSettings FormatSettings;

// Sets FormatSettings.DecimalSeparator to the first UTF-16 code unit of the decimal point of
// the locale's numeric category ("." when the locale names none).
void GetFormatSettings();
