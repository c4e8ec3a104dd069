#pragma once

#include <QString>
#include <string_view>

#include "framework/control.h"
#include "framework/font.h"

// A control that shows a text in a lettering of its own: the font drawn by the widget, and the
// Text and Font.Size properties of a description. Where the text is kept is the subclass's.
class TFontControl : public TControl {
 public:
  TFontControl(TComponent* owner, QWidget* widget);

  virtual void SetText(const QString& text) = 0;

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }

  bool SetProperty(std::string_view name, const TValue& value,
                   const TMethodFinder& methods) override;

 protected:
  // After the lettering has been restyled.
  virtual void FontChanged() {}

 private:
  TFont font_;
};
