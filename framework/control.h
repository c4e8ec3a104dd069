#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "framework/align_layout.h"
#include "framework/container.h"
#include "framework/events.h"

// A visible control backed by one Qt widget. Position and size are floats in the framework's
// units; the widget gets them rounded to whole pixels.
class TControl : public TContainer {
 public:
  // Takes the widget over; it is freed with the control.
  TControl(TComponent* owner, QWidget* widget);
  ~TControl() override;

  QWidget* Widget() const override { return widget_.data(); }
  QSizeF ContentSize() const override { return {width_, height_}; }

  TContainer* Parent() const { return parent_; }
  void SetParent(TContainer* parent);

  TAlignLayout Align() const { return align_; }
  void SetAlign(TAlignLayout align);

  QPointF Position() const { return {x_, y_}; }
  void SetPosition(QPointF position);
  float Width() const { return width_; }
  void SetWidth(float width);
  float Height() const { return height_; }
  void SetHeight(float height);
  QRectF BoundsRect() const { return {x_, y_, width_, height_}; }
  void SetBoundsRect(const QRectF& r);
  void SetBounds(float x, float y, float width, float height);

  // Holds the keyboard focus of its window.
  bool IsFocused() const;
  // The window's key path hands keys to its controls through these two; a control that handles
  // keys of its own overrides them, and consumes a key by setting Key or KeyChar to 0.
  // A dialog key (KeyChar below U+0020, or Alt, Control or Command held), offered to the focused
  // control first, then to the others until one consumes it. Nothing by default.
  virtual void DialogKey(Word& Key, TShiftState Shift);
  // A key for the focused control, before the window's OnKeyDown. Nothing by default.
  virtual void KeyDown(Word& Key, QChar& KeyChar, TShiftState Shift);

  bool SetProperty(std::string_view name, const TValue& value,
                   const TMethodFinder& methods) override;

 private:
  friend class TContainer;
  void UpdateWidgetGeometry();

  QPointer<QWidget> widget_;
  TContainer* parent_ = nullptr;
  TAlignLayout align_ = TAlignLayout::alNone;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};
