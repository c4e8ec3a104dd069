/*
 * Translates between Qt key events and the framework's key codes and shift states. KeyEventsOf
 * turns one Qt press into framework key events: its characters when it types some, otherwise its
 * code. QtKeyPressOf goes the other way, so a control can hand a code back to a Qt widget. Both
 * directions use the same two tables and the same modifier mapping.
 */
#include "framework/key_events.h"

#include <QKeyEvent>
#include <QString>
#include <algorithm>
#include <iterator>

namespace {

constexpr Word vkF1 = 112;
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
    // Digits and letters share their ASCII codes with Qt's key values and pass through unchanged.
    // Keypad digits move to the numpad range: keypad 3 gives 0x60 + 3 = 0x63.
    return static_cast<Word>(keypad ? vkNumpad0 + (key - Qt::Key_0) : key);
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<Word>(key);
  if (IsFunctionKey(key)) return static_cast<Word>(vkF1 + (key - Qt::Key_F1));
  // Keypad operators are looked up only with the keypad flag; without it, Key_Plus or Key_Slash
  // matches neither table and gives 0.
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
  // Every key in the named table except Space types nothing, so Backspace, Tab or Return never
  // produce characters, even when Qt supplies text for them.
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
  // Keypad codes are looked up before the named table; 0x6E turns back into Key_Period, the first
  // entry with that code.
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

}  // namespace

std::vector<TKeyEventArgs> KeyEventsOf(const QKeyEvent& event) {
  const TShiftState shift = ShiftOf(event.modifiers());
  std::vector<TKeyEventArgs> events;
  // Characters are reported only when neither Ctrl nor Command is held and the key can type; Alt
  // is dropped from their shift state. Shift+A with text "A" gives {0, 'A', ssShift}. Ctrl+A, or a
  // text made only of control characters, falls through to the code 65.
  if (!shift.testAnyFlags(ssCtrl | ssCommand) && !TypesNothing(event.key())) {
    TShiftState typing = shift;
    typing.setFlag(ssAlt, false);
    const QString text = event.text();
    for (QChar c : text) {
      if (IsTypedChar(c)) events.push_back({0, c, typing});
    }
  }
  if (events.empty()) {
    const Word key = VirtualKey(event.key(), event.modifiers());
    // A key that has no code yields no event at all.
    if (key != 0) events.push_back({key, QChar(), shift});
  }
  return events;
}

TQtKeyPress QtKeyPressOf(Word Key, TShiftState Shift) {
  bool keypad = false;
  // A zero code gives the empty result, which callers recognise by its zero Key.
  const int key = Key != 0 ? QtKey(Key, keypad) : 0;
  if (key == 0) return {};
  Qt::KeyboardModifiers modifiers = ModifiersOf(Shift);
  modifiers.setFlag(Qt::KeypadModifier, keypad);
  return {key, modifiers};
}

bool IsTypedChar(QChar c) {
  // The C0 control range and DEL are not typed, so such characters in a key's text are never
  // inserted.
  return c.unicode() >= 0x20 && c.unicode() != 0x7F;
}
