// The tables that turn a Qt key press into Key, KeyChar and Shift, and a code back into a Qt key
// press. They need no window: a key event is made without a QApplication.
#include "framework/key_events.h"

#include <gtest/gtest.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <QString>
#include <ostream>
#include <vector>

#include "tests/support/seen_key.h"

namespace {

// A key press from a keyboard of the test's own: without an application, Qt's default keyboard
// would be made on the fly and never freed.
QKeyEvent Press(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  // Static, so one device serves every event and outlives each event that points to it.
  static const QInputDevice keyboard(QStringLiteral("keyboard"), 1,
                                     QInputDevice::DeviceType::Keyboard);
  // The native scan code, virtual key and modifiers are all zero, so the tables can work only from
  // the Qt key, the modifiers and the text.
  return QKeyEvent(QEvent::KeyPress, key, modifiers, 0, 0, 0, text, false, 1, &keyboard);
}

// Flattens each TKeyEventArgs into a SeenKey of Key, KeyChar's UTF-16 code unit and Shift, so the
// results compare directly with a table.
std::vector<SeenKey> EventsOf(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  std::vector<SeenKey> seen;
  for (const TKeyEventArgs& a : KeyEventsOf(Press(key, modifiers, text))) {
    seen.push_back({a.Key, a.KeyChar.unicode(), a.Shift});
  }
  return seen;
}

// A key that types a character gives Key 0 and the character in KeyChar. A key that types nothing,
// or is pressed with Control or Meta, gives a code in Key and no KeyChar. For example, Delete
// gives 46 rather than its text's 0x7F, an arrow gives 37 and F10 gives 121.
TEST(KeyEventsOfTest, KeyKeyCharAndShiftFollowWhatTheKeyTypes) {
  const TShiftState none;
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::vector<SeenKey> expected;
  };
  // Alt is dropped from Shift when the key typed a character and kept when it typed nothing.
  // Backtab arrives without text yet maps to 9 with Shift. A character outside the BMP gives one
  // event per UTF-16 code unit, and a key with neither a code nor text gives no event.
  const Case cases[] = {
      {"digit", Qt::Key_5, {}, "5", {{0, u'5', none}}},
      {"Shift kept for a typed character",
       Qt::Key_Percent,
       Qt::ShiftModifier,
       "%",
       {{0, u'%', ssShift}}},
      {"Alt taken out for a typed character",
       Qt::Key_5,
       Qt::AltModifier | Qt::ShiftModifier,
       "5",
       {{0, u'5', ssShift}}},
      {"Control types nothing", Qt::Key_5, Qt::ControlModifier, "5", {{'5', 0, ssCtrl}}},
      {"Meta types nothing", Qt::Key_A, Qt::MetaModifier, "a", {{'A', 0, ssCommand}}},
      {"Control with a control code", Qt::Key_A, Qt::ControlModifier, "\x01", {{'A', 0, ssCtrl}}},
      {"Return", Qt::Key_Return, {}, "\r", {{13, 0, none}}},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {{13, 0, none}}},
      {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, "\r", {{13, 0, ssShift}}},
      {"Alt stays for a key that types nothing",
       Qt::Key_Return,
       Qt::AltModifier,
       "\r",
       {{13, 0, ssAlt}}},
      {"Tab", Qt::Key_Tab, {}, "\t", {{9, 0, none}}},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", {{9, 0, ssShift}}},
      {"Escape", Qt::Key_Escape, {}, "\x1b", {{27, 0, none}}},
      {"Backspace", Qt::Key_Backspace, {}, "\b", {{8, 0, none}}},
      {"Delete is no full stop", Qt::Key_Delete, {}, "\x7f", {{46, 0, none}}},
      {"Space", Qt::Key_Space, {}, " ", {{0, u' ', none}}},
      {"Control+Space", Qt::Key_Space, Qt::ControlModifier, " ", {{32, 0, ssCtrl}}},
      {"arrow", Qt::Key_Left, {}, "", {{37, 0, none}}},
      {"function key", Qt::Key_F10, Qt::ShiftModifier, "", {{121, 0, ssShift}}},
      {"keypad digit", Qt::Key_5, Qt::KeypadModifier, "5", {{0, u'5', none}}},
      {"keypad digit with Control",
       Qt::Key_5,
       Qt::KeypadModifier | Qt::ControlModifier,
       "5",
       {{0x65, 0, ssCtrl}}},
      {"surrogate pair",
       Qt::Key_unknown,
       {},
       QString::fromUtf8("\xF0\x9F\x98\x80"),
       {{0, 0xD83D, none}, {0, 0xDE00, none}}},
      {"key without a code or text", Qt::Key_unknown, {}, "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventsOf(c.key, c.modifiers, c.text), c.expected) << c.what;
  }
}

// Turns the code and Shift state from KeyEventsOf back into a Qt key and modifiers. Most come back
// as they went in, including Keypad when Control is held. Keypad Enter returns as Return without
// Keypad, and Backtab as Tab with Shift.
TEST(QtKeyPressOfTest, ACodeTurnsBackIntoTheKeyPressItCameFrom) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    int expectedKey;
    Qt::KeyboardModifiers expectedModifiers;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Case cases[] = {
      {"Backspace", Qt::Key_Backspace, {}, Qt::Key_Backspace, {}},
      {"Delete is no full stop", Qt::Key_Delete, {}, Qt::Key_Delete, {}},
      {"arrow with Shift", Qt::Key_Left, shift, Qt::Key_Left, shift},
      {"Home", Qt::Key_Home, {}, Qt::Key_Home, {}},
      {"End", Qt::Key_End, {}, Qt::Key_End, {}},
      {"Escape", Qt::Key_Escape, {}, Qt::Key_Escape, {}},
      {"function key", Qt::Key_F5, {}, Qt::Key_F5, {}},
      {"Control+A", Qt::Key_A, ctrl, Qt::Key_A, ctrl},
      {"Control+V with Alt", Qt::Key_V, ctrl | Qt::AltModifier, Qt::Key_V, ctrl | Qt::AltModifier},
      {"Meta+C", Qt::Key_C, Qt::MetaModifier, Qt::Key_C, Qt::MetaModifier},
      {"keypad digit with Control", Qt::Key_5, Qt::KeypadModifier | ctrl, Qt::Key_5,
       Qt::KeypadModifier | ctrl},
      {"keypad operator with Control", Qt::Key_Plus, Qt::KeypadModifier | ctrl, Qt::Key_Plus,
       Qt::KeypadModifier | ctrl},
      {"Enter comes back as Return", Qt::Key_Enter, Qt::KeypadModifier, Qt::Key_Return, {}},
      {"Shift+Tab comes back as Tab with Shift", Qt::Key_Backtab, shift, Qt::Key_Tab, shift},
  };
  for (const Case& c : cases) {
    // The text is empty in every case, so each press must give exactly one event carrying a code
    // rather than a typed character.
    const std::vector<TKeyEventArgs> events = KeyEventsOf(Press(c.key, c.modifiers, QString()));
    ASSERT_EQ(events.size(), 1u) << c.what;
    const TQtKeyPress press = QtKeyPressOf(events[0].Key, events[0].Shift);
    EXPECT_EQ(press.Key, c.expectedKey) << c.what;
    EXPECT_EQ(press.Modifiers, c.expectedModifiers) << c.what;
  }
}

TEST(QtKeyPressOfTest, NoCodeAndAnUnknownCodeHaveNoKey) {
  // 0 means no code, and 0xFF is a code the table does not map; both give Key 0.
  EXPECT_EQ(QtKeyPressOf(0, {}).Key, 0);
  EXPECT_EQ(QtKeyPressOf(0xFF, ssCtrl).Key, 0);
}

}  // namespace
