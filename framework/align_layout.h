#pragma once

#include <QRectF>
#include <QSizeF>
#include <vector>

enum class TAlignLayout { alNone, alTop, alClient };

// Where aligned children go inside a parent of the given size: alTop children take the top of
// the free area at full width with their own height, in order; then alClient children take
// what is left, never less than nothing. Children with alNone keep their bounds.
struct TAlignItem {
  TAlignLayout Align;
  QRectF Bounds;
};
std::vector<QRectF> AlignBounds(const std::vector<TAlignItem>& items, QSizeF parent);
