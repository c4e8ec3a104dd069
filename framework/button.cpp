/*
 * Wraps a QPushButton so that a mouse click and both keyboard paths end in Click, which calls
 * OnClick when one is set; the window description sets Default and OnClick through SetProperty,
 * and other names fall through to TTextControl.
 */
#include "framework/button.h"

#include <QPushButton>

#include "framework/dispatch.h"
#include "framework/key_events.h"

TButton::TButton(TComponent* owner) : TTextControl(owner, new QPushButton) {
  QPushButton* b = push_button();
  // Qt's own default-button behaviour stays off; Return reaches the default button through
  // DialogKey instead.
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setFocusPolicy(Qt::ClickFocus);
  QObject::connect(b, &QPushButton::clicked, b, [this] { Dispatch([this] { Click(); }); });
  SetBounds(0, 0, 80, 22);
}

QPushButton* TButton::push_button() const {
  return static_cast<QPushButton*>(Widget());
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::DialogKey(Word& Key, TShiftState /*Shift*/) {
  const QWidget* w = Widget();
  if (default_ && Key == vkReturn && w && w->isEnabled() && w->isVisibleTo(w->window())) {
    Click();
    // Setting Key to 0 consumes it, so no other control is offered it.
    Key = 0;
  }
}

void TButton::KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift) {
  if ((KeyChar == u' ' && !Shift) || Key == vkReturn) Click();
}

void TButton::TextChanged() {
  if (push_button()) push_button()->setText(Text());
}

bool TButton::SetProperty(std::string_view name, const TValue& value,
                          const TMethodFinder& methods) {
  if (name == "Default") {
    SetDefault(ReadBool(value));
  } else if (name == "OnClick") {
    OnClick = ReadNotifyEvent(value, methods);
  } else {
    return TTextControl::SetProperty(name, value, methods);
  }
  return true;
}
