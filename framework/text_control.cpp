/*
 * Holds a control's caption and its StyledSettings. SetText calls the subclass's TextChanged only
 * when the text really changes. SetProperty accepts StyledSettings as a set whose every item must
 * be one of five known names, or the value is invalid; other properties go to TFontControl.
 */
#include "framework/text_control.h"

#include <algorithm>

void TTextControl::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  TextChanged();
}

bool TTextControl::SetProperty(std::string_view name, const TValue& value,
                               const TMethodFinder& methods) {
  if (name == "StyledSettings") {
    static constexpr std::string_view kKnown[] = {"ssFamily", "ssSize", "ssStyle", "ssFontColor",
                                                  "ssOther"};
    std::vector<std::string_view> items;
    for (std::string_view item : ReadSet(value)) {
      const auto* known = std::find(std::begin(kKnown), std::end(kKnown), item);
      if (known == std::end(kKnown)) InvalidValue();
      items.push_back(*known);  // kept as the static name, not as a view into the description
    }
    styled_settings_ = std::move(items);
  } else {
    return TFontControl::SetProperty(name, value, methods);
  }
  return true;
}
