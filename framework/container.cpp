/*
 * Realign guards against re-entry and runs AlignControls, which passes each child's alignment and
 * bounds to AlignBounds and applies the results to aligned children only; RealignTree repeats this
 * depth first.
 */
#include "framework/container.h"

#include <QScopedValueRollback>

#include "framework/align_layout.h"
#include "framework/control.h"

TContainer::~TContainer() {
  // Owned children can be deleted afterwards by ~TComponent's DestroyComponents; with parent_
  // null, their SetParent returns at once instead of touching this list.
  for (TControl* c : controls_) c->parent_ = nullptr;
}

void TContainer::Realign() {
  if (IsLoading() || realigning_) return;
  // Setting a child's bounds may ask this parent to realign again; one pass is enough.
  QScopedValueRollback guard(realigning_, true);
  AlignControls();
}

void TContainer::RealignTree() {
  Realign();
  for (TControl* c : controls_) c->RealignTree();
}

void TContainer::AlignControls() {
  std::vector<TAlignItem> items;
  items.reserve(controls_.size());
  for (const TControl* c : controls_) items.push_back({c->Align(), c->BoundsRect()});
  const std::vector<QRectF> bounds = AlignBounds(items, ContentSize());
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]->Align() != TAlignLayout::alNone) controls_[i]->SetBoundsRect(bounds[i]);
  }
}
