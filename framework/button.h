#pragma once

#include "framework/events.h"
#include "framework/text_control.h"

class QPushButton;

// A push button with a caption. Default marks the window's default button, which takes Return
// as a dialog key; Qt's own default-button handling is never used.
class TButton : public TTextControl {
 public:
  explicit TButton(TComponent* owner);

  bool Default() const { return default_; }
  void SetDefault(bool isDefault) { default_ = isDefault; }

  TNotifyEvent OnClick;
  // Runs the click handler, as a mouse click does.
  virtual void Click();

  // The default button clicks itself on Return (or the keypad's Enter) and consumes it, whatever
  // else is held.
  void DialogKey(Word& Key, TShiftState Shift) override;
  // With the focus, Space without modifiers clicks the button, and so does Return; the key goes
  // on as it was.
  void KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift) override;

  bool SetProperty(std::string_view name, const TValue& value,
                   const TMethodFinder& methods) override;

 protected:
  void TextChanged() override;

 private:
  QPushButton* push_button() const;

  bool default_ = false;
};
