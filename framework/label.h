#pragma once

#include "framework/text_control.h"

class QLabel;

// One line of plain text, left aligned and centred vertically. With AutoSize, a text that is not
// empty makes the label one line of its lettering high; an empty text keeps the height.
class TLabel : public TTextControl {
 public:
  explicit TLabel(TComponent* owner);

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool autoSize);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool wordWrap);

  bool SetProperty(std::string_view name, const TValue& value,
                   const TMethodFinder& methods) override;

 protected:
  void TextChanged() override;
  void FontChanged() override;

 private:
  QLabel* label() const;
  void AdjustSize();

  bool auto_size_ = false;
  bool word_wrap_ = false;
};
