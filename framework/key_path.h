#pragma once

#include <QChar>
#include <QObject>
#include <vector>

#include "framework/events.h"

class QEvent;
class QKeyEvent;
class QWidget;
class TControl;
class TForm;

// One key press as the framework hands it on. Key is a virtual key code, 0 when the key types a
// character; KeyChar is that character, #0 when the key types nothing or Control or Command is
// held; Shift holds the modifiers, Alt left out for a typed character.
struct TKeyEventArgs {
  Word Key = 0;
  QChar KeyChar;
  TShiftState Shift;
};

// The keyboard of one window. Every key press, and every text committed by an input method, that
// reaches the window or one of its controls runs through here instead of through Qt's own key
// handling:
//   1. a dialog key (KeyChar below U+0020, or Alt, Control or Command held) is offered to the
//      focused control, then to the others; the default button takes Return and Enter;
//   2. Tab and Shift+Tab move the focus along the tab order, wrapping around;
//   3. the focused control handles the key: the edit takes typed characters and its editing keys,
//      a button clicks itself on Space;
//   4. the form's OnKeyDown gets the key as the focused control left it.
// A key that is consumed by setting Key or KeyChar to 0 stays consumed for the later stages.
// An exception ends the key press and is reported.
class TKeyPath : public QObject {
 public:
  explicit TKeyPath(TForm& form);
  ~TKeyPath() override;

  // The key events one Qt key press stands for: one per UTF-16 code unit of the text it types,
  // one for a key that types nothing, none for a key without a code.
  static std::vector<TKeyEventArgs> KeyEventsOf(const QKeyEvent& event);

  // Runs one key event through the stages.
  void KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift);

  // The control that holds the keyboard focus; nullptr when none does.
  TControl* Focused() const;
  // The controls that can take the focus, in the order of the control tree: each parent's
  // children in the order they were put in it, depth first.
  std::vector<TControl*> TabOrder() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Owns(const QObject* object) const;
  std::vector<TControl*> Controls() const;
  void Run(TKeyEventArgs args);
  void DialogKey(TControl& control, bool focused, Word& Key, TShiftState Shift);
  void MoveFocus(bool forward);
  void ControlKeyDown(TControl& control, Word& Key, QChar& KeyChar, TShiftState Shift);
  // Hands an event to a widget past this filter.
  bool Forward(QWidget& widget, QEvent& event);

  TForm& form_;
  const QEvent* forwarding_ = nullptr;
};
