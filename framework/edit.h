#pragma once

#include <QString>

#include "framework/control.h"
#include "framework/font.h"

class QLineEdit;

// An editable one-line text. Its text is what the user typed or what the program wrote last,
// without a length limit.
class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* owner);

  QString Text() const;
  // Replaces the whole text. The caret stays where it was unless the new text ends before it;
  // writing the text already there changes nothing.
  void SetText(const QString& text);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }

  bool SetProperty(std::string_view name, const TValue& value, TReader& reader) override;

 private:
  QLineEdit* line_edit() const;

  TFont font_;
};
