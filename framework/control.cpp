/*
 * Keeps float bounds, a parent link and an alignment for each control, and mirrors them onto its
 * Qt widget. Every size and position setter ends in SetBounds, which clamps sizes at zero, updates
 * the widget's pixel geometry and triggers relayouts. SetParent moves both the list entry and the
 * widget between parents, and SetProperty maps description names onto these setters.
 */
#include "framework/control.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole pixels for a coordinate; edges are rounded, not sizes, so that cells side by side
// stay side by side.
int ToPixel(float v) {
  const float limit = QWIDGETSIZE_MAX;
  // The negated comparisons send NaN to the lower limit, and values beyond the widget size limit
  // are clamped before the conversion to int.
  if (!(v > -limit)) return -QWIDGETSIZE_MAX;
  if (!(v < limit)) return QWIDGETSIZE_MAX;
  return static_cast<int>(std::lround(v));
}

}  // namespace

TControl::TControl(TComponent* owner, QWidget* widget) : TContainer(owner), widget_(widget) {}

TControl::~TControl() {
  SetParent(nullptr);
  // The widget may already be gone with a parent widget; the pointer knows.
  delete widget_.data();
}

void TControl::SetParent(TContainer* parent) {
  if (parent == parent_) return;
  if (TContainer* old = parent_) {
    auto& siblings = old->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    if (widget_) {
      widget_->hide();
      widget_->setParent(nullptr);
    }
    // The old parent lays out its remaining children once this one has left its list.
    old->Realign();
  }
  if (!parent) return;
  parent_ = parent;
  parent->controls_.push_back(this);
  if (widget_) {
    widget_->setParent(parent->Widget());
    UpdateWidgetGeometry();
    widget_->show();
  }
  parent->Realign();
}

void TControl::SetAlign(TAlignLayout align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::SetPosition(QPointF position) {
  SetBounds(static_cast<float>(position.x()), static_cast<float>(position.y()), width_, height_);
}

void TControl::SetWidth(float width) {
  SetBounds(x_, y_, width, height_);
}

void TControl::SetHeight(float height) {
  SetBounds(x_, y_, width_, height);
}

void TControl::SetBoundsRect(const QRectF& r) {
  SetBounds(static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
            static_cast<float>(r.height()));
}

void TControl::SetBounds(float x, float y, float width, float height) {
  width = std::max(width, 0.0f);
  height = std::max(height, 0.0f);
  // Unchanged bounds return early, so a parent's layout that sets the same rect again triggers no
  // further layouts.
  if (x == x_ && y == y_ && width == width_ && height == height_) return;
  const bool resized = width != width_ || height != height_;
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  UpdateWidgetGeometry();
  // A resized control lays out its own children; an aligned control also asks its parent to lay
  // out again, because its size decides where its siblings go.
  if (resized) Realign();
  if (parent_ && align_ != TAlignLayout::alNone) parent_->Realign();
}

void TControl::UpdateWidgetGeometry() {
  if (!widget_) return;
  const int left = ToPixel(x_);
  const int top = ToPixel(y_);
  // For example, x 10.4 and width 10.4 give left 10 and right edge lround(20.8) = 21, so the width
  // is 11, and a neighbour starting at 20.8 also begins at pixel 21, leaving no gap.
  widget_->setGeometry(left, top, std::max(0, ToPixel(x_ + width_) - left),
                       std::max(0, ToPixel(y_ + height_) - top));
}

bool TControl::IsFocused() const {
  const QWidget* w = Widget();
  // True only when this widget is the focus widget of its own top-level window, which can hold
  // even while that window is not active.
  return w && w->window()->focusWidget() == w;
}

void TControl::DialogKey(Word& /*Key*/, TShiftState /*Shift*/) {}

void TControl::KeyDown(Word& /*Key*/, QChar& /*KeyChar*/, TShiftState /*Shift*/) {}

bool TControl::SetProperty(std::string_view name, const TValue& value,
                           const TMethodFinder& methods) {
  if (name == "Align") {
    const std::string_view v = ReadIdent(value);
    if (v == "alNone") {
      SetAlign(TAlignLayout::alNone);
    } else if (v == "alTop") {
      SetAlign(TAlignLayout::alTop);
    } else if (v == "alClient") {
      SetAlign(TAlignLayout::alClient);
    } else {
      InvalidValue();
    }
  } else if (name == "Position.X") {
    SetBounds(ReadFloat(value), y_, width_, height_);
  } else if (name == "Position.Y") {
    SetBounds(x_, ReadFloat(value), width_, height_);
  } else if (name == "Size.Width") {
    SetWidth(ReadFloat(value));
  } else if (name == "Size.Height") {
    SetHeight(ReadFloat(value));
  } else {
    return TContainer::SetProperty(name, value, methods);
  }
  return true;
}
