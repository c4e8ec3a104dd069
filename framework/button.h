#pragma once

#include "framework/events.h"
#include "framework/text_control.h"

class QPushButton;

// A push button with a caption. Default marks the window's default button; the key path acts
// on it, Qt's own default-button handling is never used.
class TButton : public TTextControl {
 public:
  explicit TButton(TComponent* owner);

  bool Default() const { return default_; }
  void SetDefault(bool isDefault) { default_ = isDefault; }

  TNotifyEvent OnClick;
  // Runs the click handler, as a mouse click does.
  virtual void Click();

  bool SetProperty(std::string_view name, const TValue& value, TReader& reader) override;

 protected:
  void TextChanged() override;

 private:
  QPushButton* push_button() const;

  bool default_ = false;
};
