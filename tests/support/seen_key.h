#pragma once

#include <ostream>

#include "framework/events.h"

// One key event as a handler saw it, comparable and printable.
struct SeenKey {
  Word Key;
  char16_t KeyChar;
  TShiftState Shift;
  bool operator==(const SeenKey&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SeenKey& s) {
  return os << "{" << s.Key << ", U+" << std::hex << static_cast<int>(s.KeyChar) << std::dec << ", "
            << s.Shift.toInt() << "}";
}
