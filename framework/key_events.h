#pragma once

#include <QChar>
#include <Qt>
#include <vector>

#include "framework/events.h"

class QKeyEvent;

// The key codes the framework itself acts on.
constexpr Word vkTab = 9;
constexpr Word vkReturn = 13;
constexpr Word vkF10 = 121;

// One key press as the framework hands it on. Key is a virtual key code, 0 when the key types a
// character; KeyChar is that character, #0 when the key types nothing or Control or Command is
// held; Shift holds the modifiers, Alt left out for a typed character.
struct TKeyEventArgs {
  Word Key = 0;
  QChar KeyChar;
  TShiftState Shift;
};

// The key events one Qt key press stands for: one per UTF-16 code unit of the text it types,
// one for a key that types nothing, none for a key without a code.
std::vector<TKeyEventArgs> KeyEventsOf(const QKeyEvent& event);

// A Qt key press without text, for a control that hands a key on to its widget.
struct TQtKeyPress {
  int Key = 0;  // 0 when the code has no Qt key
  Qt::KeyboardModifiers Modifiers;
};
TQtKeyPress QtKeyPressOf(Word Key, TShiftState Shift);

// A character that goes into a text: at or above U+0020, and not DEL.
bool IsTypedChar(QChar c);
