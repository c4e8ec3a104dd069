#include "framework/key_path.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QWidget>
#include <algorithm>
#include <iterator>

#include "framework/button.h"
#include "framework/dispatch.h"
#include "framework/edit.h"
#include "framework/form.h"

namespace {

constexpr Word vkTab = 9;
constexpr Word vkReturn = 13;
constexpr Word vkF1 = 112;
constexpr Word vkF10 = 121;
constexpr Word vkNumpad0 = 0x60;

struct TKeyCode {
  int Key;
  Word Code;
};

// Keys with a code of their own. All but Space type nothing. Where two Qt keys share a code, the
// first is the one a code turns back into.
constexpr TKeyCode kNamedKeys[] = {
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, vkTab},       {Qt::Key_Backtab, vkTab},
    {Qt::Key_Clear, 12},       {Qt::Key_Return, vkReturn}, {Qt::Key_Enter, vkReturn},
    {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},      {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},       {Qt::Key_CapsLock, 20},     {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},         {Qt::Key_Home, 36},         {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},          {Qt::Key_Right, 39},        {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},       {Qt::Key_Insert, 45},       {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},        {Qt::Key_Menu, 93},         {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
};

// The operators of the numeric keypad.
constexpr TKeyCode kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

bool IsFunctionKey(int key) {
  return key >= Qt::Key_F1 && key <= Qt::Key_F24;
}

Word VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return static_cast<Word>(keypad ? vkNumpad0 + (key - Qt::Key_0) : key);
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<Word>(key);
  if (IsFunctionKey(key)) return static_cast<Word>(vkF1 + (key - Qt::Key_F1));
  if (keypad) {
    for (const TKeyCode& k : kKeypadKeys) {
      if (k.Key == key) return k.Code;
    }
  }
  for (const TKeyCode& k : kNamedKeys) {
    if (k.Key == key) return k.Code;
  }
  return 0;
}

bool TypesNothing(int key) {
  if (key == Qt::Key_Space) return false;
  if (IsFunctionKey(key)) return true;
  return std::any_of(std::begin(kNamedKeys), std::end(kNamedKeys),
                     [key](const TKeyCode& k) { return k.Key == key; });
}

// The Qt key for a code, with the keypad flag where the code is a keypad key; 0 when none.
int QtKey(Word vk, bool& keypad) {
  keypad = false;
  if ((vk >= Qt::Key_0 && vk <= Qt::Key_9) || (vk >= Qt::Key_A && vk <= Qt::Key_Z)) return vk;
  if (vk >= vkNumpad0 && vk < vkNumpad0 + 10) {
    keypad = true;
    return Qt::Key_0 + (vk - vkNumpad0);
  }
  if (vk >= vkF1 && vk <= vkF1 + (Qt::Key_F24 - Qt::Key_F1)) return Qt::Key_F1 + (vk - vkF1);
  for (const TKeyCode& k : kKeypadKeys) {
    if (k.Code == vk) {
      keypad = true;
      return k.Key;
    }
  }
  for (const TKeyCode& k : kNamedKeys) {
    if (k.Code == vk) return k.Key;
  }
  return 0;
}

// Qt calls the Command key Control on macOS, and the Control key Meta.
#ifdef Q_OS_MACOS
constexpr Qt::KeyboardModifier kCtrl = Qt::MetaModifier;
constexpr Qt::KeyboardModifier kCommand = Qt::ControlModifier;
#else
constexpr Qt::KeyboardModifier kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifier kCommand = Qt::MetaModifier;
#endif

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift;
  shift.setFlag(ssShift, modifiers.testFlag(Qt::ShiftModifier));
  shift.setFlag(ssAlt, modifiers.testFlag(Qt::AltModifier));
  shift.setFlag(ssCtrl, modifiers.testFlag(kCtrl));
  shift.setFlag(ssCommand, modifiers.testFlag(kCommand));
  return shift;
}

Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
  Qt::KeyboardModifiers modifiers;
  modifiers.setFlag(Qt::ShiftModifier, shift.testFlag(ssShift));
  modifiers.setFlag(Qt::AltModifier, shift.testFlag(ssAlt));
  modifiers.setFlag(kCtrl, shift.testFlag(ssCtrl));
  modifiers.setFlag(kCommand, shift.testFlag(ssCommand));
  return modifiers;
}

bool Typed(QChar c) {
  return c.unicode() >= 0x20 && c.unicode() != 0x7F;
}

void CollectControls(const TContainer& parent, std::vector<TControl*>& out) {
  for (TControl* c : parent.Controls()) {
    out.push_back(c);
    CollectControls(*c, out);
  }
}

}  // namespace

TKeyPath::TKeyPath(TForm& form) : form_(form) {
  // The application sees a key event before the widget it is meant for does, whichever widget
  // of the window that is.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TKeyPath::~TKeyPath() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

std::vector<TKeyEventArgs> TKeyPath::KeyEventsOf(const QKeyEvent& event) {
  const TShiftState shift = ShiftOf(event.modifiers());
  std::vector<TKeyEventArgs> events;
  if (!shift.testAnyFlags(ssCtrl | ssCommand) && !TypesNothing(event.key())) {
    TShiftState typing = shift;
    typing.setFlag(ssAlt, false);
    const QString text = event.text();
    for (QChar c : text) {
      if (Typed(c)) events.push_back({0, c, typing});
    }
  }
  if (events.empty()) {
    const Word key = VirtualKey(event.key(), event.modifiers());
    if (key != 0) events.push_back({key, QChar(), shift});
  }
  return events;
}

bool TKeyPath::Owns(const QObject* object) const {
  const auto* widget = qobject_cast<const QWidget*>(object);
  return widget && widget->window() == form_.Widget();
}

bool TKeyPath::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
      break;
    default:
      return false;
  }
  if (event == forwarding_ || !Owns(watched)) return false;

  switch (event->type()) {
    case QEvent::KeyPress:
      // Auto-repeated presses included: holding a key repeats it.
      for (const TKeyEventArgs& args : KeyEventsOf(*static_cast<QKeyEvent*>(event))) Run(args);
      break;
    case QEvent::InputMethod: {
      auto& input = *static_cast<QInputMethodEvent*>(event);
      const QString commit = input.commitString();
      for (QChar c : commit) Run({0, c, {}});
      // The text being composed is still the edit's to show.
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        QInputMethodEvent composing(input.preeditString(), input.attributes());
        Forward(*edit, composing);
      }
      break;
    }
    case QEvent::ContextMenu:
      // A menu from the mouse is the control's; from the keyboard only the key path opens one.
      if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard) {
        return false;
      }
      break;
    default:
      // Releases go nowhere, and no shortcut may take a key before the key path.
      break;
  }
  event->accept();
  return true;
}

bool TKeyPath::Forward(QWidget& widget, QEvent& event) {
  QScopedValueRollback<const QEvent*> guard(forwarding_, &event);
  return QCoreApplication::sendEvent(&widget, &event);
}

void TKeyPath::Run(TKeyEventArgs args) {
  Dispatch([&] { KeyDown(args.Key, args.KeyChar, args.Shift); });
}

std::vector<TControl*> TKeyPath::Controls() const {
  std::vector<TControl*> controls;
  CollectControls(form_, controls);
  return controls;
}

TControl* TKeyPath::Focused() const {
  const QWidget* focus = form_.Widget()->focusWidget();
  if (!focus) return nullptr;
  for (TControl* c : Controls()) {
    if (c->Widget() == focus) return c;
  }
  return nullptr;
}

std::vector<TControl*> TKeyPath::TabOrder() const {
  std::vector<TControl*> order;
  for (TControl* c : Controls()) {
    const QWidget* w = c->Widget();
    if (w && w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isVisibleTo(form_.Widget())) {
      order.push_back(c);
    }
  }
  return order;
}

void TKeyPath::KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift) {
  TControl* focused = Focused();

  if (Key != 0 && (KeyChar.unicode() < 0x20 || Shift.testAnyFlags(ssAlt | ssCtrl | ssCommand))) {
    if (focused) DialogKey(*focused, true, Key, Shift);
    for (TControl* c : Controls()) {
      if (Key == 0) break;
      if (c != focused) DialogKey(*c, false, Key, Shift);
    }
    if (Key == 0) return;
  }

  if (Key == vkTab) {
    Key = 0;
    MoveFocus(!Shift.testFlag(ssShift));
    return;
  }

  if (Key == 0 && KeyChar.isNull()) return;
  if (focused) ControlKeyDown(*focused, Key, KeyChar, Shift);
  if (form_.OnKeyDown) form_.OnKeyDown(&form_, Key, KeyChar, Shift);
}

void TKeyPath::DialogKey(TControl& control, bool focused, Word& Key, TShiftState Shift) {
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    const QWidget* w = button->Widget();
    // The default button takes Return whatever else is held.
    if (button->Default() && Key == vkReturn && w && w->isEnabled() &&
        w->isVisibleTo(form_.Widget())) {
      button->Click();
      Key = 0;
    }
  } else if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    // Shift+F10 opens the focused edit's menu, as a right click does.
    if (focused && Key == vkF10 && Shift.testFlag(ssShift)) {
      auto* e = static_cast<QLineEdit*>(edit->Widget());
      const QPoint at = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
      QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, e->mapToGlobal(at));
      Forward(*e, menu);
      Key = 0;
    }
  }
}

void TKeyPath::MoveFocus(bool forward) {
  const std::vector<TControl*> order = TabOrder();
  if (order.empty()) return;
  const std::size_t n = order.size();
  const auto at = std::find(order.begin(), order.end(), Focused());
  std::size_t next = forward ? 0 : n - 1;
  if (at != order.end()) {
    const auto i = static_cast<std::size_t>(at - order.begin());
    next = forward ? (i + 1) % n : (i + n - 1) % n;
  }
  // An edit selects all of its text when the focus comes by Tab.
  order[next]->Widget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TKeyPath::ControlKeyDown(TControl& control, Word& Key, QChar& KeyChar, TShiftState Shift) {
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    if ((KeyChar == u' ' && !Shift) || Key == vkReturn) button->Click();
  } else if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    auto* e = static_cast<QLineEdit*>(edit->Widget());
    if (Typed(KeyChar)) {
      // At the caret, in place of the selection.
      e->insert(QString(KeyChar));
      KeyChar = QChar();
      return;
    }
    bool keypad = false;
    const int key = Key != 0 ? QtKey(Key, keypad) : 0;
    if (key == 0) return;
    // Editing and caret keys are the line edit's own. It gets no text, so nothing is typed here.
    Qt::KeyboardModifiers modifiers = ModifiersOf(Shift);
    modifiers.setFlag(Qt::KeypadModifier, keypad);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString());
    press.setAccepted(false);
    Forward(*e, press);
    if (press.isAccepted()) Key = 0;
  }
}
