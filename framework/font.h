#pragma once

#include <functional>

class QWidget;

// The lettering of a control. Size is in the framework's units, like positions: a size of 16
// draws text 16 units high.
class TFont {
 public:
  // The framework's default lettering size.
  static constexpr float DefaultSize = 12.0f;

  float Size() const { return size_; }
  // A size below 1 becomes 1; setting the current size changes nothing.
  void SetSize(float size);

  // Called after every change, to restyle the control.
  std::function<void()> OnChanged;

  // Draws the widget's text at this size.
  void ApplyTo(QWidget& widget) const;

 private:
  float size_ = DefaultSize;
};
