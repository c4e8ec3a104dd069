/*
 * Lays out child controls in fixed-size cells, and lays them out again when either cell dimension
 * changes.
 */
#include "framework/grid_layout.h"

#include <QWidget>

TGridLayout::TGridLayout(TComponent* owner) : TControl(owner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 100, 100);
}

void TGridLayout::SetItemWidth(float width) {
  if (width == item_width_) return;
  item_width_ = width;
  Realign();
}

void TGridLayout::SetItemHeight(float height) {
  if (height == item_height_) return;
  item_height_ = height;
  Realign();
}

void TGridLayout::AlignControls() {
  float x = 0;
  float y = 0;
  // With Width 100 and ItemWidth 40, the first two children sit at x 0 and 40. x then reaches 80,
  // and 80 + 40 exceeds 100, so the third child goes to x 0 one row down.
  for (TControl* c : Controls()) {
    c->SetBounds(x, y, item_width_, item_height_);
    x += item_width_;
    // Strictly greater: a cell that ends exactly at the right edge stays in its row.
    if (x + item_width_ > Width()) {
      x = 0;
      y += item_height_;
    }
  }
}

bool TGridLayout::SetProperty(std::string_view name, const TValue& value,
                              const TMethodFinder& methods) {
  if (name == "ItemWidth") {
    SetItemWidth(ReadFloat(value));
  } else if (name == "ItemHeight") {
    SetItemHeight(ReadFloat(value));
  } else if (name == "Orientation") {
    // Only the horizontal order is supported.
    if (ReadIdent(value) != "orHorizontal") InvalidValue();
  } else {
    return TControl::SetProperty(name, value, methods);
  }
  return true;
}
