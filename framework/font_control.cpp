/*
 * Adds the Text and Font.Size properties to a control, and restyles its widget whenever the font
 * changes.
 */
#include "framework/font_control.h"

#include <QWidget>

TFontControl::TFontControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {
  font_.OnChanged = [this] {
    if (QWidget* w = Widget()) font_.ApplyTo(*w);
    FontChanged();
  };
  // OnChanged fires only on a change, so the default size has to be applied here once.
  if (widget) font_.ApplyTo(*widget);
}

bool TFontControl::SetProperty(std::string_view name, const TValue& value,
                               const TMethodFinder& methods) {
  if (name == "Text") {
    SetText(ReadString(value));
  } else if (name == "Font.Size") {
    font_.SetSize(ReadFloat(value));
  } else {
    return TControl::SetProperty(name, value, methods);
  }
  return true;
}
