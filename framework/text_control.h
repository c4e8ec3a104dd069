#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "framework/font_control.h"

// A control that shows a caption: Text, the lettering and which parts of it the style supplies.
class TTextControl : public TFontControl {
 public:
  using TFontControl::TFontControl;

  const QString& Text() const { return text_; }
  void SetText(const QString& text) override;

  // The parts of the lettering that come from the style (ssFamily, ssSize, ssStyle,
  // ssFontColor, ssOther). The style here always supplies family and colour; the size is the
  // control's own.
  const std::vector<std::string_view>& StyledSettings() const { return styled_settings_; }

  bool SetProperty(std::string_view name, const TValue& value,
                   const TMethodFinder& methods) override;

 protected:
  // Shows the new text in the widget.
  virtual void TextChanged() = 0;

 private:
  QString text_;
  std::vector<std::string_view> styled_settings_{"ssFamily", "ssSize", "ssStyle", "ssFontColor",
                                                 "ssOther"};
};
