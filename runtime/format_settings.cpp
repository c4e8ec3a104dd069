#include "runtime/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <QString>
#include <cstring>
#include <cwchar>

TFormatSettings FormatSettings;

namespace {

// The first UTF-16 code unit of a multibyte text in the character set of the given locale;
// a text that set cannot decode is taken as UTF-8.
char16_t FirstCodeUnit(const char* text, locale_t locale) {
  const locale_t previous = uselocale(locale);  // this thread only; the global locale stays
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t used = std::mbrtowc(&wide, text, std::strlen(text), &state);
  uselocale(previous);
  if (used != static_cast<std::size_t>(-1) && used != static_cast<std::size_t>(-2) && wide != 0) {
    const auto code = static_cast<char32_t>(wide);
    return QChar::requiresSurrogates(code) ? QChar::highSurrogate(code)
                                           : static_cast<char16_t>(code);
  }
  const QString utf8 = QString::fromUtf8(text);
  return utf8.isEmpty() ? u'.' : utf8.at(0).unicode();
}

}  // namespace

void GetFormatSettings() {
  FormatSettings.DecimalSeparator = u'.';
  // The character set comes with LC_CTYPE; without it the numeric category alone will do.
  locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", nullptr);
  if (locale == nullptr) locale = newlocale(LC_NUMERIC_MASK, "", nullptr);
  if (locale == nullptr) return;
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  if (radix != nullptr && radix[0] != '\0') {
    FormatSettings.DecimalSeparator = FirstCodeUnit(radix, locale);
  }
  freelocale(locale);
}
