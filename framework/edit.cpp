#include "framework/edit.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>

#include "framework/reader.h"

TEdit::TEdit(TComponent* owner) : TControl(owner, new QLineEdit) {
  line_edit()->setMaxLength(std::numeric_limits<int>::max());
  // Focus comes from a click or, later, from our own Tab handling; never from Qt by itself.
  line_edit()->setFocusPolicy(Qt::ClickFocus);
  font_.OnChanged = [this] {
    if (QWidget* w = Widget()) font_.ApplyTo(*w);
  };
  font_.ApplyTo(*line_edit());
  SetBounds(0, 0, 100, 22);
}

QLineEdit* TEdit::line_edit() const {
  return static_cast<QLineEdit*>(Widget());
}

QString TEdit::Text() const {
  return line_edit() ? line_edit()->text() : QString();
}

void TEdit::SetText(const QString& text) {
  QLineEdit* e = line_edit();
  if (!e || e->text() == text) return;
  const int caret = e->cursorPosition();
  e->setText(text);
  e->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
}

bool TEdit::SetProperty(std::string_view name, const TValue& value, TReader& reader) {
  if (name == "Text") {
    SetText(reader.ReadString(value));
  } else if (name == "Font.Size") {
    font_.SetSize(reader.ReadFloat(value));
  } else {
    return TControl::SetProperty(name, value, reader);
  }
  return true;
}
