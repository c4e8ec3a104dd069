#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "framework/control.h"
#include "framework/font.h"

// A control that shows a caption: Text, the lettering and which parts of it the style supplies.
class TTextControl : public TControl {
 public:
  TTextControl(TComponent* owner, QWidget* widget);

  const QString& Text() const { return text_; }
  void SetText(const QString& text);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }

  // The parts of the lettering that come from the style (ssFamily, ssSize, ssStyle,
  // ssFontColor, ssOther). The style here always supplies family and colour; the size is the
  // control's own.
  const std::vector<std::string_view>& StyledSettings() const { return styled_settings_; }

  bool SetProperty(std::string_view name, const TValue& value, TReader& reader) override;

 protected:
  // Shows the new text in the widget.
  virtual void TextChanged() = 0;
  // After the lettering has been restyled.
  virtual void FontChanged() {}

 private:
  QString text_;
  TFont font_;
  std::vector<std::string_view> styled_settings_{"ssFamily", "ssSize", "ssStyle", "ssFontColor",
                                                 "ssOther"};
};
