#include "framework/button.h"

#include <QPushButton>

#include "framework/dispatch.h"
#include "framework/reader.h"

TButton::TButton(TComponent* owner) : TTextControl(owner, new QPushButton) {
  QPushButton* b = push_button();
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

void TButton::TextChanged() {
  if (push_button()) push_button()->setText(Text());
}

bool TButton::SetProperty(std::string_view name, const TValue& value, TReader& reader) {
  if (name == "Default") {
    SetDefault(reader.ReadBool(value));
  } else if (name == "OnClick") {
    OnClick = reader.ReadNotifyEvent(value);
  } else {
    return TTextControl::SetProperty(name, value, reader);
  }
  return true;
}
