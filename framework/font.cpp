#include "framework/font.h"

#include <QFont>
#include <QWidget>

void TFont::SetSize(float size) {
  if (!(size >= 1.0f)) size = 1.0f;
  if (size == size_) return;
  size_ = size;
  if (OnChanged) OnChanged();
}

void TFont::ApplyTo(QWidget& widget) const {
  // Qt keeps fractional sizes only in points; one unit is one logical pixel.
  QFont font = widget.font();
  font.setPointSizeF(static_cast<qreal>(size_) * 72.0 / widget.logicalDpiY());
  widget.setFont(font);
}
