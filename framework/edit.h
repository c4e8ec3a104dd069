#pragma once

#include <QString>

#include "framework/font_control.h"

class QLineEdit;

// An editable one-line text. Its text is what the user typed or what the program wrote last,
// without a length limit. With the focus it takes typed characters and its editing keys itself.
class TEdit : public TFontControl {
 public:
  explicit TEdit(TComponent* owner);

  QString Text() const;
  // Replaces the whole text. The caret stays where it was unless the new text ends before it;
  // writing the text already there changes nothing.
  void SetText(const QString& text) override;

  // Shift+F10 opens the focused edit's menu, as a right click does.
  void DialogKey(Word& Key, TShiftState Shift) override;
  // A typed character goes in at the caret, in place of the selection; the editing and caret
  // keys, and the select-all and clipboard keys, are the line edit's own.
  void KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift) override;

 private:
  QLineEdit* line_edit() const;
};
