/*
 * Wraps a QLineEdit. The framework's key handling reaches it through DialogKey and KeyDown: typed
 * characters are inserted directly, and any other code is rebuilt as a Qt key event and sent past
 * the key path to the line edit.
 */
#include "framework/edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <limits>

#include "framework/key_events.h"
#include "framework/key_path.h"

TEdit::TEdit(TComponent* owner) : TFontControl(owner, new QLineEdit) {
  line_edit()->setMaxLength(std::numeric_limits<int>::max());
  // Focus comes from a click or, later, from our own Tab handling; never from Qt by itself.
  line_edit()->setFocusPolicy(Qt::ClickFocus);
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
  // With caret 10 and a new 4-character text, the caret ends at 4, the end of the text.
  e->setCursorPosition(std::min(caret, static_cast<int>(text.size())));
}

void TEdit::DialogKey(Word& Key, TShiftState Shift) {
  QLineEdit* e = line_edit();
  if (!e || !IsFocused() || Key != vkF10 || !Shift.testFlag(ssShift)) return;
  // The menu opens at the centre of the caret's rectangle, given in widget and in global
  // coordinates, as a keyboard-triggered context menu.
  const QPoint at = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, e->mapToGlobal(at));
  TKeyPath::SendPast(*e, menu);
  Key = 0;
}

void TEdit::KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift) {
  QLineEdit* e = line_edit();
  if (!e) return;
  if (IsTypedChar(KeyChar)) {
    e->insert(QString(KeyChar));
    KeyChar = QChar();
    return;
  }
  const TQtKeyPress key = QtKeyPressOf(Key, Shift);
  if (key.Key == 0) return;
  // The line edit gets no text, so nothing is typed here.
  QKeyEvent press(QEvent::KeyPress, key.Key, key.Modifiers, QString());
  press.setAccepted(false);
  TKeyPath::SendPast(*e, press);
  // Only a press the line edit accepts consumes the key; an ignored one leaves Key set, so the
  // caller can still act on it.
  if (press.isAccepted()) Key = 0;
}
