#pragma once

#include <QChar>
#include <QObject>
#include <functional>
#include <vector>

#include "framework/events.h"
#include "framework/key_events.h"

class QEvent;
class QWidget;
class TContainer;
class TControl;

// The keyboard of one window. Every key press, and every text committed by an input method, that
// reaches the window or one of its controls runs through here instead of through Qt's own key
// handling:
//   1. a dialog key (one that types nothing, so also any key with Control or Command) goes to
//      DialogKey of the focused control, then of the others, until one consumes it;
//   2. Tab and Shift+Tab move the focus along the tab order, wrapping around;
//   3. the focused control's KeyDown handles the key;
//   4. the window's own key handling gets the key as the focused control left it.
// A key that is consumed by setting Key or KeyChar to 0 stays consumed for the later stages.
// An exception ends the key press and is reported.
class TKeyPath : public QObject {
 public:
  // The window's last stage: its OnKeyDown.
  using TWindowKeyDown = std::function<void(Word& Key, QChar& KeyChar, TShiftState Shift)>;

  // The window is the container whose widget is the window; it outlives the key path.
  TKeyPath(TContainer& window, TWindowKeyDown windowKeyDown);
  ~TKeyPath() override;

  // Runs one key event through the stages.
  void KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift);

  // The control that holds the keyboard focus; nullptr when none does.
  TControl* Focused() const;
  // The controls that can take the focus, in the order of the control tree: each parent's
  // children in the order they were put in it, depth first.
  std::vector<TControl*> TabOrder() const;

  // Hands an event to a widget past every key path: for a control passing a key on to its
  // widget.
  static bool SendPast(QWidget& widget, QEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Owns(const QObject* object) const;
  std::vector<TControl*> Controls() const;
  void Run(TKeyEventArgs args);
  void MoveFocus(bool forward);

  TContainer& window_;
  TWindowKeyDown window_key_down_;
};
