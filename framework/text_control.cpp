#include "framework/text_control.h"

#include <algorithm>

#include "framework/reader.h"

TTextControl::TTextControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {
  font_.OnChanged = [this] {
    if (QWidget* w = Widget()) font_.ApplyTo(*w);
    FontChanged();
  };
  if (widget) font_.ApplyTo(*widget);
}

void TTextControl::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  TextChanged();
}

bool TTextControl::SetProperty(std::string_view name, const TValue& value, TReader& reader) {
  if (name == "Text") {
    SetText(reader.ReadString(value));
  } else if (name == "Font.Size") {
    font_.SetSize(reader.ReadFloat(value));
  } else if (name == "StyledSettings") {
    static constexpr std::string_view kKnown[] = {"ssFamily", "ssSize", "ssStyle", "ssFontColor",
                                                  "ssOther"};
    std::vector<std::string_view> items;
    for (std::string_view item : reader.ReadSet(value)) {
      const auto* known = std::find(std::begin(kKnown), std::end(kKnown), item);
      if (known == std::end(kKnown)) reader.InvalidValue();
      items.push_back(*known);  // kept as the static name, not as a view into the description
    }
    styled_settings_ = std::move(items);
  } else {
    return TControl::SetProperty(name, value, reader);
  }
  return true;
}
