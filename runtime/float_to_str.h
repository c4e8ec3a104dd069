#pragma once

#include <QString>

#include "runtime/format_settings.h"

// The number text of a Double: 15 significant digits in the general format.
QString FloatToStr(double value, const TFormatSettings& settings = FormatSettings);
