#pragma once

#include <QChar>
#include <QFlags>
#include <cstdint>
#include <functional>
#include <variant>

#include "framework/object.h"

using Word = std::uint16_t;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

enum TShiftStateFlag { ssShift = 0x1, ssAlt = 0x2, ssCtrl = 0x4, ssCommand = 0x8 };
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// Event handlers: a method of a form bound to its object.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TKeyEvent =
    std::function<void(TObject* Sender, Word& Key, QChar& KeyChar, TShiftState Shift)>;

// A handler found by name, in whichever of the event shapes its method has.
using TMethod = std::variant<TNotifyEvent, TCloseEvent, TKeyEvent>;
